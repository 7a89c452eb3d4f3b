#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/UI/InputField.h"

// Sits on a numeric input field for one date part: when the field loses focus its text is
// padded or cut to fieldSize digits and clamped to the allowed range.
class DateFormat : public Engine::Component {
    TAVRIN_COMPONENT(DateFormat, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<DateFormat>& t);

    // The input field on the same object, found when this starts.
    Engine::Handle<Engine::InputField> input;
    int fieldSize = 2;
    int minimumValue = 0;
    int maximumValue = 9999;

    // The text the field shows after it loses focus. A text that is not a whole number is
    // padded or cut but not clamped.
    std::string OnFocusLost(const std::string& text) const;

protected:
    void Start() override;
};
