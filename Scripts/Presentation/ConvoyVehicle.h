#pragma once

#include "engine/Engine.h"
#include "engine/Spline/SplineFollower.h"

// What the convoy's vehicles share: the invisible follower each one is placed on, the scene
// object named after the vehicle with "_Mouse" appended, carrying a spline follower on the
// ride's route spline. Nothing drives the follower yet; the route skipper moves it along the
// route.
class ConvoyVehicle : public Engine::Component {
    TAVRIN_COMPONENT(ConvoyVehicle, Engine::Component)
public:
    bool StartedOff = false;             // the follower may move
    float startDistanceOnSpline = 0.0f;  // where the follower starts along the route
    Engine::Vector3 roadOffset;          // the wanted lateral offset
    Engine::Handle<Engine::GameObject> mouse;
    Engine::Handle<Engine::SplineFollower> mouseController;

    // Finds or makes the follower and puts it startDistanceOnSpline along the spline.
    void SetupMouse(Engine::Handle<Engine::SplineComponent> spline);
    // The follower's relative spline position; 0 without a follower.
    float GetMouseTF() const;
    // Moves the follower to tf (clamped) and the vehicle with it.
    void SetMouseTF(float tf);
    // Puts the vehicle exactly at the follower's pose, without easing.
    void ForceUpdatePositionRotation();

protected:
    // First frame: the follower on the session's route spline.
    void Start() override;
    // The vehicle's offset from its follower's line, in the follower's frame.
    virtual Engine::Vector3 PlacementOffset() const { return Engine::Vector3::zero; }
};
