#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/GameObject.h"
#include "engine/Core/Handle.h"
#include "engine/Core/KeptFind.h"
#include "engine/Core/RandomSource.h"
#include "engine/Math/Color.h"
#include "engine/Math/Vector3.h"
#include "engine/Render/RenderSettings.h"

namespace Engine {

class Camera;
class Transform;

// The weather of a world: wind, rain and snow, snow storms and thunder, on the scaled clock.
// Rain and snow here are allowed; whether allowed precipitation falls is drawn from a seeded
// source when it is switched on (the shared setting can force it). Every `checkInterval`
// seconds a snow storm may start while it snows and thunder may strike while it rains.
// Intensities ease towards their targets over `transitionSeconds`. Its precipitation is drawn
// around the object it follows.
class GlobalWeatherController : public Component {
    TAVRIN_COMPONENT(GlobalWeatherController, Component)
public:
    static GlobalWeatherController* Instance() { return instance.Get(); }
    static void Reflect(TypeBuilder<GlobalWeatherController>& t);

    float windSpeed = 0;      // world units per second
    float windDirection = 0;  // fraction of a turn clockwise from +z, 0..1
    float snowStormChance = 0;
    float thunderChance = 0;
    bool rain = false;
    bool snow = false;
    // Chance that allowed but not forced precipitation falls.
    float precipitationChance = 0.5f;
    float precipitationLevel = 0.6f;  // intensity of steady rain or snow; a storm is 1
    float checkInterval = 30;
    float transitionSeconds = 10;
    float thunderFlashSeconds = 0.25f;
    // Fog reach in clear weather and at full intensity.
    float clearFogEnd = 1500;
    float wetFogEnd = 120;
    Color fogColor{0.62f, 0.65f, 0.68f, 1};

    Handle<GameObject> followTarget;
    // The camera the clouds are rendered for.
    Handle<Camera> cloudCamera;
    // Follows the object of `target`; none clears it.
    void SetFollowTarget(const Transform* target);
    // Where precipitation is centred: the followed object, or none.
    const GameObject* FollowedObject() const { return followTarget.Get(); }

    void Seed(std::uint64_t seed) { random.Seed(seed); }

    bool Raining() const { return raining; }
    bool Snowing() const { return snowing; }
    bool SnowStorm() const { return snowStorm; }
    float RainIntensity() const { return rainIntensity; }
    float SnowIntensity() const { return snowIntensity; }
    // How much the sky is covered, 0..1.
    float Overcast() const;
    // 1 at a strike, fading to 0.
    float ThunderFlash() const { return thunderFlash; }
    int ThunderStrikes() const { return thunderStrikes; }
    // Horizontal wind velocity in world units per second.
    Vector3 WindVector() const;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void DrawPrecipitation(bool forcedRain, bool forcedSnow);
    void Check();

    static inline Handle<GlobalWeatherController> instance;
    RandomSource random;
    Handle<RenderSettings> look;
    // The scene's live render settings, which the look is written into.
    KeptFind<RenderSettings> sceneLook;
    bool applied = false;
    bool appliedRain = false;
    bool appliedSnow = false;
    bool appliedForcedRain = false;
    bool appliedForcedSnow = false;
    bool raining = false;
    bool snowing = false;
    bool snowStorm = false;
    float rainIntensity = 0;
    float snowIntensity = 0;
    float thunderFlash = 0;
    int thunderStrikes = 0;
    float sinceCheck = 0;
};

}  // namespace Engine
