/*
 * Keeps a position on a spline as two linked values, tf (0 to 1) and distance, and poses the
 * object from tf. The setters and Advance change one value, derive the other from the spline and
 * then call ApplyPose, which reads Position and Rotation. Everything goes through CurrentSpline,
 * so a spline that is missing or has no refreshed points leaves the object where it is. Update
 * only feeds the frame time to Advance while playing.
 */
#include "engine/Spline/SplineFollower.h"

#include <algorithm>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"

namespace Engine {

void SplineFollower::Reflect(TypeBuilder<SplineFollower>& t) {
    t.Field("spline", &SplineFollower::spline)
        .Field("speed", &SplineFollower::speed)
        .Field("direction", &SplineFollower::direction)
        .Field("playing", &SplineFollower::playing)
        .Field("tf", &SplineFollower::tf);
}

TAVRIN_REGISTER_COMPONENT(SplineFollower);

const Spline* SplineFollower::CurrentSpline() const {
    const SplineComponent* component = spline.Get();
    if (component == nullptr)
        return nullptr;
    const Spline& s = component->GetSpline();
    // Checks the refreshed points, so a spline whose points were added but not yet refreshed
    // counts as absent.
    return s.RefreshedPointCount() > 0 ? &s : nullptr;
}

void SplineFollower::Start() {
    // Scene data holds only tf, so this derives the matching distance and poses the object before
    // the first step.
    SetTF(tf);
}

void SplineFollower::SetSpline(Handle<SplineComponent> newSpline, float startTF) {
    spline = std::move(newSpline);
    SetTF(startTF);
}

void SplineFollower::SetTF(float value) {
    tf = std::clamp(value, 0.0f, 1.0f);
    endReached = false;
    const Spline* s = CurrentSpline();
    // Distance falls back to 0 without a spline, while tf keeps the clamped value.
    distance = s != nullptr ? s->TFToDistance(tf) : 0.0f;
    ApplyPose();
}

void SplineFollower::SetDistance(float value) {
    const Spline* s = CurrentSpline();
    endReached = false;
    if (s == nullptr) {
        // With no length to clamp against, only negatives are cut off, and tf stays as it was.
        distance = std::max(value, 0.0f);
        return;
    }
    distance = std::clamp(value, 0.0f, s->Length());
    tf = s->DistanceToTF(distance);
    ApplyPose();
}

void SplineFollower::ReverseDirection() {
    direction = direction == MovementDirection::Forward ? MovementDirection::Backward
                                                        : MovementDirection::Forward;
    ApplyPose();
}

void SplineFollower::Update() {
    if (playing)
        Advance(Time::DeltaTime());
}

void SplineFollower::Advance(float deltaTime) {
    const Spline* s = CurrentSpline();
    if (s == nullptr)
        return;
    const float sign = direction == MovementDirection::Forward ? 1.0f : -1.0f;
    const float step = speed * sign * deltaTime;
    // A zero step (no speed or no time) returns before endReached is touched, so a follower
    // resting at an end keeps its flag.
    if (step == 0.0f)
        return;
    const float length = s->Length();
    // The spline may have been refreshed shorter since the last step.
    float target = std::min(distance, length) + step;
    bool arrived = false;
    // The sign of the step decides which end counts, so leaving an end is not an arrival. With
    // length 10, distance 9.5, speed 2 and 0.5 seconds, the target 10.5 is cut to 10 and arrived
    // is set.
    if (step > 0.0f && target >= length) {
        target = length;
        arrived = true;
    } else if (step < 0.0f && target <= 0.0f) {
        target = 0.0f;
        arrived = true;
    }
    distance = target;
    // At an end tf is set to exactly 0 or 1 instead of relying on the conversion from distance.
    tf = arrived ? (step > 0.0f ? 1.0f : 0.0f) : s->DistanceToTF(distance);
    // Must be read before endReached is overwritten; pushing on against the same end then gives no
    // second callback.
    const bool firstArrival = arrived && !endReached;
    endReached = arrived;
    ApplyPose();
    // Runs last, so the callback sees the final pose and may itself call SetTF or SetSpline
    // without this step undoing it.
    if (firstArrival && onEndReached) {
        try {
            onEndReached(*this);
        } catch (const std::exception& e) {
            Log::Error("SplineFollower end callback failed: {}", e.what());
        }
    }
}

Vector3 SplineFollower::Position() const {
    const Spline* s = CurrentSpline();
    if (s == nullptr)
        return transform != nullptr ? transform->Position() : Vector3::zero;
    return s->PositionAtParameter(s->TFToParameter(tf));
}

Vector3 SplineFollower::TravelDirection() const {
    const Spline* s = CurrentSpline();
    if (s == nullptr)
        return transform != nullptr ? transform->Forward() : Vector3::forward;
    const Vector3 tangent = s->TangentAtTF(tf);
    return direction == MovementDirection::Forward ? tangent : -tangent;
}

Quaternion SplineFollower::Rotation() const {
    if (CurrentSpline() == nullptr)
        return transform != nullptr ? transform->Rotation() : Quaternion::identity;
    return Quaternion::LookRotation(TravelDirection(), Vector3::up);
}

void SplineFollower::ApplyPose() {
    if (transform == nullptr || CurrentSpline() == nullptr)
        return;
    transform->SetPositionAndRotation(Position(), Rotation());
}

SplineFollower::Holder SplineFollower::FindOrCreate(Runtime& runtime,
                                                    const std::string& objectName) {
    Holder holder;
    holder.object = runtime.Find(objectName);
    if (!holder.object) {
        holder.object = runtime.CreateObject(objectName);
        // Stays false when the object was found and only the follower had to be added.
        holder.madeObject = true;
    }
    holder.follower = holder.object->GetComponent<SplineFollower>();
    if (!holder.follower)
        holder.follower = holder.object->AddComponent<SplineFollower>();
    return holder;
}

}  // namespace Engine
