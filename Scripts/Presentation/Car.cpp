/*
 * Sets how far a team car keeps from its rider and runs its frame work. Tagging comes first, since
 * the rest of the frame needs a rider.
 */
#include "Scripts/Presentation/Car.h"

#include <cmath>

#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"

void Car::Reflect(Engine::TypeBuilder<Car>& t) {
    t.Field("carSeparation", &Car::carSeparation);
}

float Car::TagDistance() const {
    const float separation = carSeparation * static_cast<float>(CarNumber);
    const Player* rider = tagPlayer.Get();
    const RiderController* controller = rider != nullptr ? rider->riderController.Get() : nullptr;
    if (controller == nullptr)
        return tagDistanceBase + separation;
    const RiderAI* ai = rider->riderAI.Get();
    // With base 20, separation 12 and CarNumber 1 the gap is 0.2 x 20 + 12 = 16 before roll-out
    // and 32 after; a gradAngle of -5 adds 5.
    float distance = tagDistanceBase * (ai != nullptr && !ai->rolledOut ? BeforeRollOut : 1.0f);
    distance += separation;
    if (controller->gradAngle < 0)
        distance += std::abs(controller->gradAngle);
    return distance;
}

void Car::Update() {
    ChooseTag();
    if (!tagPlayer)
        return;
    if (Finished())
        transform->SetLocalScale(Engine::Vector3::zero);
    UpdateConvoy();
    SpinWheels();
}

TAVRIN_REGISTER_COMPONENT(Car);
