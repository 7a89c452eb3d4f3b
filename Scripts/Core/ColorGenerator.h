#pragma once

#include <string_view>

#include "engine/Math/Color.h"

// A colour made from a text: equal texts always give equal colours.
class ColorGenerator {
public:
    // Red, green and blue are the first three bytes of the MD5 of the text's UTF-8 bytes.
    static Engine::Color StringToColor(std::string_view input);
};
