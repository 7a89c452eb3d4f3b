#pragma once

#include <string>

#include "engine/Engine.h"

// Sits on a numeric input field for one date part: when the field loses focus its text is
// padded or cut to fieldSize digits and clamped to the allowed range.
class DateFormat : public Engine::Component {
    TAVRIN_COMPONENT(DateFormat, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<DateFormat>& t);

    int fieldSize = 2;
    int minimumValue = 0;
    int maximumValue = 9999;

    // The text the field shows after it loses focus. A text that is not a whole number is
    // padded or cut but not clamped.
    std::string OnFocusLost(const std::string& text) const;
};
