#pragma once

#include "engine/Engine.h"

// The career team's finance report in the "Finances" tab of the my-team page. Its object is
// also the container of the finance sub-tabs.
// least interface until the screen lands
class UIFinancesMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIFinancesMenu, Engine::Component)
};
