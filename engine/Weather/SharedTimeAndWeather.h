#pragma once

#include <functional>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"

namespace Engine {

// The time of day and precipitation every client of a shared session sees. Rain or snow set
// here falls for sure; the weather controller only draws it when it is merely allowed.
class SharedTimeAndWeather : public Component {
    TAVRIN_COMPONENT(SharedTimeAndWeather, Component)
public:
    static SharedTimeAndWeather* Instance() { return instance.Get(); }
    static void Reflect(TypeBuilder<SharedTimeAndWeather>& t);

    int hour = 9;
    int minute = 0;
    bool rain = false;
    bool snow = false;

    // Takes a new setting (hour and minute wrapped into a day) and tells the listener.
    void Set(int newHour, int newMinute, bool newRain, bool newSnow);
    // Where a networked session publishes the setting to its peers; none offline.
    std::function<void(const SharedTimeAndWeather&)> onChanged;

protected:
    void Awake() override;

private:
    static inline Handle<SharedTimeAndWeather> instance;
};

}  // namespace Engine
