#pragma once

#include <string>

#include "engine/Engine.h"

// The kit picker of the team editor's Kit tab. Only what the editor hands it so far: the kit
// category being edited. Picking kit items comes with the kit screens.
class UIKitPicker : public Engine::Component {
    TAVRIN_COMPONENT(UIKitPicker, Engine::Component)
public:
    std::string currentCategory = "road";
};
