#pragma once

#include "Scripts/Routes/GameSpline.h"
#include "engine/Engine.h"

// A debugging aid: logs a spline's position at a TF and the TF at a distance when it starts.
class TestSpline : public Engine::Component {
    TAVRIN_COMPONENT(TestSpline, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<TestSpline>& t);
    Engine::Handle<GameSpline> spline;
    float testInterpolate = 0.0f;
    float testDist = 0.0f;

protected:
    void Start() override;
};
