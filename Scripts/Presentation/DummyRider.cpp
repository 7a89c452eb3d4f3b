/*
 * Feeds a rider controller a wheel displacement worked out from its cadence on each update, while
 * pedalOnSpot is set.
 */
#include "Scripts/Presentation/DummyRider.h"

#include <cmath>

#include "Scripts/Riders/RiderController.h"

TAVRIN_REGISTER_COMPONENT(DummyRider);

float DummyRider::DisplacementFor(float cadence) {
    // Linear in cadence: 45 gives 0.015. Zero, negative, infinite or NaN cadence gives no roll.
    return std::isfinite(cadence) && cadence > 0.0f ? cadence / 90.0f * 0.03f : 0.0f;
}

void DummyRider::Start() {
    rcontroller = GetComponent<RiderController>();
}

void DummyRider::Update() {
    RiderController* controller = rcontroller.Get();
    if (!pedalOnSpot || controller == nullptr)
        return;
    const float displacement = DisplacementFor(controller->cadence);
    controller->SetDisplacement(displacement);
    controller->UpdateWheelsRotation(displacement);
}
