#pragma once

#include "engine/Engine.h"

// The camera of a time-trial start ramp: it keeps turning towards the rider waiting on the
// ramp, and towards the last direction once nobody is there.
class StartLineCamera : public Engine::Component {
    TAVRIN_COMPONENT(StartLineCamera, Engine::Component)
public:
    static constexpr float TurnRate = 5;
    static constexpr float AboveHeart = 0.5f;
    Engine::Vector3 lookDirection;

protected:
    void Start() override;
    void LateUpdate() override;
};
