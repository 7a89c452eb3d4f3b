/*
 * Holds the shared clock and precipitation setting, and passes each change made through Set to one
 * listener.
 */
#include "engine/Weather/SharedTimeAndWeather.h"

#include "engine/Core/Singleton.h"
#include "engine/Weather/DayClock.h"

namespace Engine {

void SharedTimeAndWeather::Reflect(TypeBuilder<SharedTimeAndWeather>& t) {
    t.Field("hour", &SharedTimeAndWeather::hour)
        .Field("minute", &SharedTimeAndWeather::minute)
        .Field("rain", &SharedTimeAndWeather::rain)
        .Field("snow", &SharedTimeAndWeather::snow);
}

void SharedTimeAndWeather::Awake() {
    ClaimSingleton(instance, *this);
}

void SharedTimeAndWeather::Set(int newHour, int newMinute, bool newRain, bool newSnow) {
    const int minutes = MinutesOfDay(newHour, newMinute);
    hour = minutes / 60;
    minute = minutes % 60;
    rain = newRain;
    snow = newSnow;
    // Called last, so the listener reads the wrapped time and new precipitation. Calling an empty
    // std::function would throw, hence the test.
    if (onChanged)
        onChanged(*this);
}

TAVRIN_REGISTER_COMPONENT(SharedTimeAndWeather);

}  // namespace Engine
