#pragma once

#include "engine/Engine.h"

// The frame-rate meter, a scene singleton: fps is this frame's rate, fps3s the average over
// consecutive windows of updateInterval seconds.
class FPSManager : public Engine::Component {
    TAVRIN_COMPONENT(FPSManager, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<FPSManager>& t);
    static inline Engine::Handle<FPSManager> instance;
    static FPSManager* Instance() { return instance.Get(); }

    float updateInterval = 3.0f;
    float timeAccumulator = 0.0f;
    int frameCount = 0;
    float fps = 0.0f;
    float fps3s = 0.0f;

    float FPS() const { return fps; }
    float FPS3S() const { return fps3s; }
    // 1 / frame time, or 30 when that is infinite or not a number.
    float CalculateFPS() const;
    static float RateOf(float frameTime);

protected:
    void Awake() override;
    void Update() override;
};
