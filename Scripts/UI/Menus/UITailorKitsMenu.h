#pragma once

#include <string>

#include "engine/Engine.h"

// The designer of painted kits. Only its entry point so far; the designer itself comes with
// the kit screens, and until then starting a kit does nothing but say so in the log.
class UITailorKitsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITailorKitsMenu, Engine::Component)
public:
    // Starts a new painted kit and returns to `returnMenu` when the player is done.
    void CreateNewTailorKit(const std::string& returnMenu, bool isTutorial, bool allowAllKitTypes);
};
