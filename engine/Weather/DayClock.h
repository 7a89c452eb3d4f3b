#pragma once

namespace Engine {

// Minutes after midnight of a clock reading, wrapped into one day (25:10 is 1:10, -0:30 is
// 23:30).
constexpr int MinutesOfDay(int hour, int minute) {
    constexpr int day = 24 * 60;
    const long total = (static_cast<long>(hour % 24) * 60 + minute % day) % day;
    return static_cast<int>(total < 0 ? total + day : total);
}

}  // namespace Engine
