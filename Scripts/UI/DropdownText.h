#pragma once

#include <algorithm>
#include <string>

#include "engine/UI/UI.h"

// The text of the option a dropdown shows (its value held inside the options); empty for a
// missing dropdown or one without options.
inline std::string SelectedText(const Engine::Dropdown* dropdown) {
    if (dropdown == nullptr || dropdown->options.empty())
        return {};
    const int index =
        std::clamp(dropdown->Value(), 0, static_cast<int>(dropdown->options.size()) - 1);
    return dropdown->options.at(static_cast<std::size_t>(index)).text;
}
