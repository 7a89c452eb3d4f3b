#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"
#include "engine/Core/KeptFind.h"
#include "engine/Math/Color.h"
#include "engine/Render/RenderSettings.h"

namespace Engine {

// The sky of a world at a time of day: the sun's height, the clear-sky and ambient colours,
// and the sun light (the directional light on this object or below it), turned and dimmed.
class SkyController : public Component {
    TAVRIN_COMPONENT(SkyController, Component)
public:
    static SkyController* Instance() { return instance.Get(); }
    static void Reflect(TypeBuilder<SkyController>& t);

    int hour = 9;
    int minute = 0;
    float sunPeakElevation = 60;  // degrees above the horizon at noon
    float sunAzimuth = 160;       // compass degrees the sun shines from
    float sunIntensity = 1;
    Color daySkyColor{0.53f, 0.71f, 0.89f, 1};
    Color twilightSkyColor{0.86f, 0.55f, 0.38f, 1};
    Color nightSkyColor{0.03f, 0.04f, 0.09f, 1};
    Color overcastSkyColor{0.58f, 0.61f, 0.65f, 1};
    Color dayAmbient{0.35f, 0.35f, 0.38f, 1};
    Color nightAmbient{0.05f, 0.05f, 0.08f, 1};

    // Sets the clock (wrapped into a day); UpdateSky shows it.
    void SetTimeOfDay(int newHour, int newMinute);
    void UpdateSky();

    // Degrees above the horizon: 0 at 6:00 and 18:00, the peak at noon, below at night.
    float SunElevation() const;
    // 0 at night, 1 by day.
    float Daylight() const;
    Color ClearSkyColor() const;
    Color Ambient() const;

protected:
    void Awake() override;

private:
    static inline Handle<SkyController> instance;
    KeptFind<RenderSettings> sceneLook;
};

}  // namespace Engine
