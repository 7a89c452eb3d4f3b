/*
 * Blends the sky and weather controllers' state into the scene's render settings. Either
 * controller may be absent: without a sky the sky and ambient colours stay as they were, and
 * without weather the fog does. The sky part must run first, because the fog takes its colour from
 * the result.
 */
#include "engine/Weather/Atmosphere.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Render/RenderSettings.h"
#include "engine/Weather/GlobalWeatherController.h"
#include "engine/Weather/SkyController.h"

namespace Engine {

namespace {

// How far full cover turns the clear sky to cloud, and thunder to white.
constexpr float CloudCover = 0.85f;
constexpr float FlashStrength = 0.8f;

}  // namespace

// Reuses settings found in the running scene before adding new ones to the host.
RenderSettings& Atmosphere::EnsureSettings(GameObject& host) {
    if (auto found = Runtime::Current().FindObjectOfType<RenderSettings>(true))
        return *found;
    return *host.AddComponent<RenderSettings>();
}

void Atmosphere::Apply(KeptFind<RenderSettings>& scene) {
    if (RenderSettings* settings = scene.Get(Runtime::Current()))
        Apply(*settings);
}

void Atmosphere::Apply(RenderSettings& target) {
    RenderSettings* settings = &target;
    const SkyController* sky = SkyController::Instance();
    const GlobalWeatherController* weather = GlobalWeatherController::Instance();
    const float overcast = weather != nullptr ? weather->Overcast() : 0.0f;
    if (sky != nullptr) {
        // Cloud keeps 15% of its colour at daylight 0 and reaches all of it at daylight 1.
        const Color cloud = sky->overcastSkyColor * (0.15f + 0.85f * sky->Daylight());
        Color color = Color::Lerp(sky->ClearSkyColor(), cloud, overcast * CloudCover);
        if (weather != nullptr)
            color = Color::Lerp(color, Color::white, weather->ThunderFlash() * FlashStrength);
        // Scaling and blending colours can change alpha too, so it is set back to opaque.
        color.a = 1;
        settings->skyColor = color;
        settings->ambientLight = Color::Lerp(sky->Ambient(), sky->Ambient() * 0.6f, overcast);
        settings->ambientLight.a = 1;
    }
    if (weather != nullptr) {
        settings->fog = overcast > 0;
        settings->fogColor = sky != nullptr ? settings->skyColor : weather->fogColor;
        settings->fogStartDistance = 0;
        // Fog closes in with cover: from 1000 clear to 200 wet, an overcast of 0.5 ends it at 600.
        settings->fogEndDistance =
            weather->clearFogEnd + (weather->wetFogEnd - weather->clearFogEnd) * overcast;
    }
}

}  // namespace Engine
