/*
 * Works out the sun's height from the clock and derives daylight, colours and the sun light from
 * it. The colour and elevation methods compute afresh from the public fields on each call, so they
 * follow a new time at once, while the light and the render settings change when UpdateSky runs.
 */
#include "engine/Weather/SkyController.h"

#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Singleton.h"
#include "engine/Core/Transform.h"
#include "engine/Math/Mathf.h"
#include "engine/Math/Quaternion.h"
#include "engine/Render/Light.h"
#include "engine/Weather/Atmosphere.h"
#include "engine/Weather/DayClock.h"

namespace Engine {

namespace {

// Eases from 0 to 1 with a flat start and end; `from` and `to` must differ, as their distance is
// the divisor.
float SmoothStep(float from, float to, float x) {
    const float t = Mathf::Clamp01((x - from) / (to - from));
    return t * t * (3 - 2 * t);
}

}  // namespace

void SkyController::Reflect(TypeBuilder<SkyController>& t) {
    t.Field("hour", &SkyController::hour)
        .Field("minute", &SkyController::minute)
        .Field("sunPeakElevation", &SkyController::sunPeakElevation)
        .Field("sunAzimuth", &SkyController::sunAzimuth)
        .Field("sunIntensity", &SkyController::sunIntensity)
        .Field("daySkyColor", &SkyController::daySkyColor)
        .Field("twilightSkyColor", &SkyController::twilightSkyColor)
        .Field("nightSkyColor", &SkyController::nightSkyColor)
        .Field("overcastSkyColor", &SkyController::overcastSkyColor)
        .Field("dayAmbient", &SkyController::dayAmbient)
        .Field("nightAmbient", &SkyController::nightAmbient);
}

void SkyController::Awake() {
    if (!ClaimSingleton(instance, *this))
        return;
    // The settings must exist before UpdateSky, because Atmosphere writes only into settings it
    // finds.
    Atmosphere::EnsureSettings(*gameObject);
    UpdateSky();
}

void SkyController::SetTimeOfDay(int newHour, int newMinute) {
    const int minutes = MinutesOfDay(newHour, newMinute);
    hour = minutes / 60;
    minute = minutes % 60;
}

float SkyController::SunElevation() const {
    // The fields can be set directly, so the clock is wrapped here again. Subtracting a quarter
    // day puts the sine's zero at 6:00: at 9:00 the angle is 45 degrees, and a peak of 60 gives
    // about 42.4.
    const float dayFraction = static_cast<float>(MinutesOfDay(hour, minute)) / (24 * 60);
    return sunPeakElevation * std::sin(2 * Mathf::PI * (dayFraction - 0.25f));
}

float SkyController::Daylight() const {
    // Daylight begins before sunrise, at 6 degrees below the horizon, and is about 0.32 when the
    // sun stands on it.
    return SmoothStep(-6, 10, SunElevation());
}

Color SkyController::ClearSkyColor() const {
    const float e = SunElevation();
    // Both branches give the twilight colour at elevation 0, so the sky does not jump at sunrise
    // or sunset.
    if (e < 0)
        return Color::Lerp(nightSkyColor, twilightSkyColor, SmoothStep(-12, 0, e));
    return Color::Lerp(twilightSkyColor, daySkyColor, SmoothStep(0, 15, e));
}

Color SkyController::Ambient() const {
    return Color::Lerp(nightAmbient, dayAmbient, Daylight());
}

void SkyController::UpdateSky() {
    // If the light found is of another type, it is left as it is and only the settings are
    // written.
    if (Light* sun = GetComponentInChildren<Light>().Get();
        sun != nullptr && sun->type == Light::LightType::Directional) {
        // The light shines from the sun's bearing, downwards by its height.
        sun->transform->SetRotation(
            Quaternion::Euler(std::max(SunElevation(), 0.0f), sunAzimuth + 180, 0));
        // The direction stops at the horizon while the intensity fades on to 2 degrees below it,
        // so the light goes out gradually.
        sun->intensity = sunIntensity * SmoothStep(-2, 10, SunElevation());
    }
    Atmosphere::Apply(sceneLook);
}

TAVRIN_REGISTER_COMPONENT(SkyController);

}  // namespace Engine
