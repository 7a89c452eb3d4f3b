/*
 * Advances the crank angle from the rider's cadence on each update.
 */
#include "Scripts/Presentation/BikeCrank.h"

#include <cmath>

#include "Scripts/Riders/RiderController.h"

TAVRIN_REGISTER_COMPONENT(BikeCrank);

float BikeCrank::Rpm() const {
    if (!searched) {
        // Set whatever the search finds, so the parents are walked only once.
        searched = true;
        controller = GetComponentInParent<RiderController>();
    }
    const RiderController* rider = controller.Get();
    if (rider == nullptr)
        return 0.0f;
    const float rpm = !rider->Enabled()      ? rider->cadence
                      : rider->IsPedalling() ? rider->Cadence()
                                             : 0.0f;
    // A negative or non-finite cadence counts as standing still.
    return std::isfinite(rpm) && rpm > 0.0f ? rpm : 0.0f;
}

void BikeCrank::Update() {
    // At 90 rpm a 0.02 s frame adds 90 / 60 * 360 * 0.02 = 10.8 degrees.
    angle = std::fmod(angle + Rpm() / 60.0f * 360.0f * Engine::Time::DeltaTime(), 360.0f);
    if (!std::isfinite(angle))
        angle = 0.0f;
    // The angle moves every frame, at each frame's cadence; only a drawn frame shows it.
    if (Engine::Time::IsDrawnFrame())
        transform->SetLocalEulerAngles(Engine::Vector3(angle, 0.0f, 0.0f));
}
