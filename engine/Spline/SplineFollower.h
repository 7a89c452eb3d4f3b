#pragma once

#include <functional>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/Handle.h"
#include "engine/Core/HandleCodec.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"
#include "engine/Spline/MovementDirection.h"
#include "engine/Spline/SplineComponent.h"

namespace Engine {

// Moves its object along a spline at a speed in world units per second, each frame by the
// scaled frame time. It stops at the ends: moving on from an end leaves it there, sets
// EndReached() and calls onEndReached once per arrival. The object faces its direction of
// travel (the spline's tangent, reversed when moving backward).
class GameObject;
class Runtime;

class SplineFollower : public Component {
    TAVRIN_COMPONENT(SplineFollower, Component)
public:
    static void Reflect(TypeBuilder<SplineFollower>& t);

    Handle<SplineComponent> spline;
    float speed = 0.0f;  // a negative speed moves against the direction
    MovementDirection direction = MovementDirection::Forward;
    bool playing = true;
    // Called when the follower arrives at an end of its spline.
    std::function<void(SplineFollower&)> onEndReached;

    // The object of that name and its follower, each made when missing; `madeObject` says
    // whether the object itself was made here (its maker then owns it).
    struct Holder {
        Handle<GameObject> object;
        Handle<SplineFollower> follower;
        bool madeObject = false;
    };
    static Holder FindOrCreate(Runtime& runtime, const std::string& objectName);

    // Rides another spline from the given TF (clamped).
    void SetSpline(Handle<SplineComponent> newSpline, float tf = 0.0f);
    // Position along the spline; setting moves the object there at once and clears
    // EndReached(). Without a spline only the stored TF changes.
    float TF() const { return tf; }
    void SetTF(float value);
    float Distance() const { return distance; }
    void SetDistance(float value);

    void Play() { playing = true; }
    void Pause() { playing = false; }
    bool IsPlaying() const { return playing; }
    void SetDirection(MovementDirection value) { direction = value; }
    void ReverseDirection();
    bool EndReached() const { return endReached; }

    // The pose at the current position (world space); the object's own pose without a spline.
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Unit direction of travel.
    Vector3 TravelDirection() const;
    // Puts the object at the current pose.
    void ApplyPose();
    // One step of deltaTime seconds (what Update does with the frame time).
    void Advance(float deltaTime);

protected:
    void Start() override;
    void Update() override;

private:
    const Spline* CurrentSpline() const;

    float tf = 0.0f;  // also the starting position in scene data
    float distance = 0.0f;
    bool endReached = false;
};

}  // namespace Engine
