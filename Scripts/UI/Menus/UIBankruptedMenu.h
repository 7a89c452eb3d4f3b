#pragma once

#include <memory>
#include <vector>

#include "Scripts/Content/Team.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class GameUI;
class Vendor;

// The end of a team (menu "Bankrupted"): the gauge of its balance and, when confirmed, its
// dissolution. Its staff are deleted, its riders go free and the team is deleted; when it was
// the career team the career starts over at the new-team wizard.
class UIBankruptedMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIBankruptedMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIBankruptedMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIBankruptedMenu& screen);
    static UIBankruptedMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "Bankrupted";
    static constexpr const char* TeamNamePath = "Panel/TeamName";
    static constexpr const char* JerseysPath = "Panel/JerseysMask";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> uiStart;
    // The team to dissolve; none once it is gone.
    std::shared_ptr<Kelm::Team> team;

    // Remembers the team and shows the screen unless it is already the primary menu, so the
    // career clock's repeated checks only change the team.
    void ShowTeam(const std::shared_ptr<Kelm::Team>& bankruptTeam);
    void OnShowMenuBankrupted();
    void GoBankruptTap();

protected:
    void Awake() override;

private:
    void LookUp();

    static inline Engine::Handle<UIBankruptedMenu> instance;
};
