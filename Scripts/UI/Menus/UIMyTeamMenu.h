#pragma once

#include "engine/Engine.h"

// least interface until the screen lands
class UIMyTeamMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIMyTeamMenu, Engine::Component)
public:
    // Redraws the page from the career team.
    void Refresh() {}
};
