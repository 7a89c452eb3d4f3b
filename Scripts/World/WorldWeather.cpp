// The ride's weather and time of day, handed to the world's sky and weather.
#include <cmath>
#include <string>

#include "Scripts/Core/EnumNames.h"
#include "Scripts/World/World.h"
#include "engine/Weather/GlobalWeatherController.h"
#include "engine/Weather/SharedTimeAndWeather.h"
#include "engine/Weather/SkyController.h"

namespace {

constexpr float SecondsPerDay = 24 * 3600;
// The weather takes wind in its own units, a fixed fraction of the ride's km/h.
constexpr float WindSpeedScale = 0.09f / 3.6f;
constexpr float SnowStormChance = 0.02f;
constexpr float ThunderChance = 0.04f;

// Whole seconds into the day; a time from outside that is not finite counts as midnight and
// one beyond the day wraps into it.
int SecondsIntoDay(float timeOfDay) {
    if (!std::isfinite(timeOfDay))
        return 0;
    float seconds = std::fmod(timeOfDay, SecondsPerDay);
    if (seconds < 0)
        seconds += SecondsPerDay;
    return static_cast<int>(seconds) % static_cast<int>(SecondsPerDay);
}

}  // namespace

void World::SetupWeather() {
    if (!session)
        return;
    const int seconds = SecondsIntoDay(session->timeOfDay);
    const int hour = seconds / 3600;
    const int minute = seconds / 60 - hour * 60;
    const Kelm::Weather weather = session->weather;
    Engine::Log::Info("Set up weather: {}, TIME OF DAY: {}:{}",
                      EnumName(weather).value_or(std::to_string(static_cast<int>(weather))), hour,
                      minute);

    if (Engine::SharedTimeAndWeather* shared = Engine::SharedTimeAndWeather::Instance())
        shared->Set(hour, minute, weather == Kelm::Weather::Rain, weather == Kelm::Weather::Snow);
    if (Engine::SkyController* sky = Engine::SkyController::Instance()) {
        sky->SetTimeOfDay(hour, minute);
        sky->UpdateSky();
    }

    Engine::GlobalWeatherController* controller = Engine::GlobalWeatherController::Instance();
    if (controller == nullptr) {
        Engine::Log::Error("No global weather controller: wind and precipitation left as they are");
        return;
    }
    controller->windSpeed = session->windSpeed * WindSpeedScale;
    controller->windDirection = session->windAngle / 360.0f;
    controller->snowStormChance = SnowStormChance;
    controller->thunderChance = ThunderChance;
    // Random allows rain without forcing it: the weather draws whether it falls.
    controller->rain = weather == Kelm::Weather::Random || weather == Kelm::Weather::Rain;
    controller->snow = weather == Kelm::Weather::Snow;
}

void World::UpdateWeather() {
    if (session && session->loaded)
        SetupWeather();
}
