#pragma once

#include <string>

#include "engine/Services/DateTime.h"

namespace Kelm {

// A date worded relative to now: "3 days ago", "In 2 hours", "Just now".
class TimeAgoConverter {
public:
    // Relative to the current local date and time.
    static std::string Convert(Engine::DateTime dateTime);
    static std::string Convert(Engine::DateTime dateTime, Engine::DateTime now);
    // "In {n} {unit}{s}" for a negative value, else "{n} {unit}{s} ago"; "s" unless n is 1.
    static std::string GetTimeAgoString(int value, const std::string& unit);
};

}  // namespace Kelm
