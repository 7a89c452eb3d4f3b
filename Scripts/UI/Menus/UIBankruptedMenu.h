#pragma once

#include <memory>

#include "Scripts/Content/Team.h"
#include "engine/Engine.h"

// The bankruptcy screen. So far it remembers the team the career clock found bankrupt; the
// menu itself and the end of the career are the screen's to add.
class UIBankruptedMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIBankruptedMenu, Engine::Component)
public:
    static UIBankruptedMenu* Instance() { return instance.Get(); }
    std::shared_ptr<Kelm::Team> team;

    void ShowTeam(const std::shared_ptr<Kelm::Team>& bankruptTeam) { team = bankruptTeam; }

protected:
    void Awake() override;

private:
    static inline Engine::Handle<UIBankruptedMenu> instance;
};
