#pragma once

#include <memory>
#include <string>

#include "Scripts/Content/RaceResult.h"
#include "engine/Engine.h"

// The result screen of the menu "RaceResult". So far ShowRaceResult keeps the result, the
// mode (a results tab, 0..4) and the menu to return to and shows the menu when it is not
// showing; tabs, texts and the sorted table come with the result screens.
class UIRaceResultMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRaceResultMenu, Engine::Component)
public:
    std::shared_ptr<Kelm::RaceResult> result;
    int resultsMode = 0;
    std::string fromMenu;

    void ShowRaceResult(std::shared_ptr<Kelm::RaceResult> shown, int mode,
                        const std::string& returnTo);
};
