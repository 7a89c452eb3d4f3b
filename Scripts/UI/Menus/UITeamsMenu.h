#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class UITeamMenu;
class Vendor;

// The table of every team of the career (menu "Teams"): jersey, name, ranking, number of
// riders and country, sortable by each column. A row opens the team's card; the new-team
// button opens the team editor on a draft team.
class UITeamsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITeamsMenu, Engine::Component)
public:
    using TeamPtr = std::shared_ptr<Kelm::Team>;

    static void Reflect(Engine::TypeBuilder<UITeamsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITeamsMenu& screen);

    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/Teams";
    // Shown on the career team's row only.
    static constexpr const char* CareerMarkPath = "CareerMark";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<UITeamMenu> uiTeamMenu;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    // The name of the team whose row is scrolled into view at the next build; cleared once
    // used.
    std::string autoScrollToTeam;

    void OnShowMenuTeams();
    void OnBuildTable(const TableBuildInfo& info);
    void CreateNewTeamTap();

    // The created, enabled teams of the store, sorted as the header asks. An unknown column
    // keeps the store's order.
    static std::vector<TeamPtr> Listed(const Vendor& store, const TableBuildInfo& info);

protected:
    void Awake() override;

private:
    void LookUp();
    void DecorateRow(const TeamPtr& team, Engine::GameObject& row, int position);
    void TapRow(const TeamPtr& team);
};
