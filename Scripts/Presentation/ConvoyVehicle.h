#pragma once

#include <optional>

#include "engine/Core/RandomSource.h"
#include "engine/Engine.h"
#include "engine/Spline/SplineFollower.h"

class GameSpline;
class Player;

// What the convoy's vehicles share. Each is attached to a bunch and drives ahead of its first
// rider (front vehicle) or behind its last (rear vehicle). It does not steer itself: an
// invisible follower, the scene object named after the vehicle with "_Mouse" appended,
// carries a spline follower on the tagged rider's route spline at the rider's speed plus a
// correction of +-6 units per second that keeps it between one and two tag distances from
// the rider; the vehicle is placed on the follower, eased and set onto the ground.
//
// The tagged rider is held by handle: a rider removed from the race reads as none, and the
// vehicle tags a new rider on its next frame (or stops while there is none).
class ConvoyVehicle : public Engine::Component {
    TAVRIN_COMPONENT(ConvoyVehicle, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<ConvoyVehicle>& t);
    static constexpr float Correction = 6;  // units per second
    static constexpr double DistanceCheckEvery = 2;
    static constexpr float HubcastLift = 10, HubcastReach = 300;
    static constexpr float MaxHeight = 1000000;
    static constexpr double RidersNearEvery = 0.5;
    // Farther than this from its rider along the route, the vehicle is put back beside him.
    static constexpr float LostReach = 150;
    static constexpr float RidersNearSphereRadius = 10;
    // Riders' body capsules (layer 18): what a vehicle keeps clear of.
    static constexpr int RiderLayerMask = 1 << 18;
    // Moved farther than this in one frame, the vehicle was put somewhere (a route skip): its
    // wheels do not roll that far.
    static constexpr float MaxRollPerFrame = 20;

    bool StartedOff = false;             // the follower may move
    float startDistanceOnSpline = 0.0f;  // where the follower starts along the route
    Engine::Vector3 roadOffset;          // the wanted lateral offset
    Engine::Vector3 roadOffsetLerped;    // the eased one, in the follower's frame
    int tagBunch = 0;                    // index of the bunch to follow
    float tagDistanceBase = 10.0f;
    Engine::Handle<Engine::GameObject> mouse;
    Engine::Handle<Engine::SplineFollower> mouseController;
    Engine::Handle<Player> tagPlayer;
    Engine::Handle<Player> lastTagPlayer;
    double lastTagUpdate = -1000, lastTagDistUpdate = -1000;
    float speedOffset = 0;
    float randomSpeedOffset = 0;
    // The last signed distance to the tagged rider along the route, positive on the proper
    // side.
    float distanceTest = 0;
    // A rider is within the riders-near radius: the vehicle moves out to the road's edge,
    // reservePosition from the centre on its own side, until the riders are past.
    bool ridersNear = false;
    Engine::Vector3 reservePosition{2.6f, 0, 0};
    double lastRidersNearCheck = -1000;
    // The wheels (child objects with their own meshes, turning about their local x axis) and
    // where the vehicle stood at the end of the previous frame.
    std::vector<Engine::Handle<Engine::GameObject>> wheels;
    Engine::Vector3 lastPosition;

    Engine::Handle<Player> TargetPlayer() const { return tagPlayer; }
    // The tagged rider's current spline, or none.
    Engine::Handle<GameSpline> route() const;
    float SpeedOffset() const { return speedOffset + randomSpeedOffset; }
    // The tagged rider has finished, else the follower has reached the route's end.
    bool Finished() const;
    virtual bool IsFront() const = 0;
    // How far the vehicle keeps from its rider: between one and two of these.
    virtual float TagDistance() const = 0;

    // Finds or makes the follower and puts it startDistanceOnSpline along the spline.
    void SetupMouse(Engine::Handle<Engine::SplineComponent> spline);
    float GetMouseTF() const;
    void SetMouseTF(float tf);
    // Puts the vehicle exactly at the follower's pose, without easing.
    void ForceUpdatePositionRotation();
    // The follower-local point roadOffsetLerped in world space; zero without a follower.
    Engine::Vector3 GetMousePosition() const;
    // The ground under a point (a ray from above down, else from below up); zero when none.
    static Engine::Vector3 Hubcast(const Engine::Vector3& origin);
    // Chooses the tagged rider from the session's bunches; at most every TagEvery() seconds
    // unless the tagged rider is gone.
    void ChooseTag();
    // Sets the correction from the distance to the tagged rider.
    void KeepDistance();
    // Puts the vehicle back beside its tagged rider at once when it is more than LostReach
    // from him along the road; the vehicle on air keeps its picture unless `evenOnAir` (a cut
    // such as a route skip, where the picture jumps anyway). True when it was put back.
    bool RejoinIfLost(bool evenOnAir);
    // One physics step: the follower's speed and the vehicle's placement.
    void Drive(float deltaTime);
    // Rolls each wheel by the distance the vehicle moved forward since the previous frame
    // over the wheel's radius (from its mesh and scale); then remembers the position.
    void SpinWheels();
    // A wheel's rolling radius in world units: 0 without a mesh or when scaled away.
    static float WheelRadius(const Engine::GameObject& wheel);

protected:
    void Start() override;
    void FixedUpdate() override { Drive(Engine::Time::FixedDeltaTime()); }

    virtual double TagEvery() const = 0;
    virtual float SpeedEase() const = 0;
    // Whether the vehicle is set onto the ground this step.
    virtual bool SnapToGround() const;
    virtual Engine::Vector3 WantedRoadOffset() const;
    virtual float RoadOffsetLerpSpeed() const { return ridersNear ? 5.0f : 0.5f; }
    virtual void OnNewTag() {}
    // Whether the picture on air is this vehicle's own camera.
    virtual bool OnAir() const { return false; }
    // Along the road, how far the vehicle is from its tagged rider in its direction of
    // travel; none without a rider on the vehicle's spline.
    std::optional<float> DistanceToTag() const;
    // Work of each frame shared by the vehicles: the follower, the distance keeping, the
    // riders near.
    void UpdateConvoy();
    // Whether a rider is within the riders-near radius.
    bool CheckRidersNear() const;
    // While relocating or finished: reservePosition on the side of roadOffset.
    Engine::Vector3 ReserveOffset() const;

    // Draws the vehicle's own random values once: its speed offset first.
    void Seed();
    Engine::RandomSource random;
    bool seeded = false;

private:
    void Place(bool eased, float fixedStep);
};
