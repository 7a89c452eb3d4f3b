#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
class Campaign;
}
class UIFinancesMenu;
class UIList;
class UITeamMenu;

// The career team's home page (menu "MyTeam"): a header with the team's name, ranking,
// balance and season points over tabs for the season league, the season statistics, the
// results and the finances. The team, season and campaign are read anew on every show.
class UIMyTeamMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIMyTeamMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMyTeamMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIMyTeamMenu& screen);
    static UIMyTeamMenu* Instance() { return instance.Get(); }

    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* RankPath = "Panel/Rank";
    static constexpr const char* KredosPath = "Panel/KredosBox/Kredos";
    static constexpr const char* SeasonPointsPath = "Panel/SpBox/SeasonPoints";
    static constexpr const char* TabsPath = "Panel/Tabs";
    static constexpr const char* FinancesPath = "Panel/Tabs/Finances/Tabs";
    static constexpr const char* PayDayPath =
        "Panel/Tabs/Finances/Tabs/Annuals/SalaryNotice/PayDay";
    // Below the tab container.
    static constexpr const char* LeaguePath = "Season/Teams";
    static constexpr const char* SliderPath = "Season/RankingSlider";
    static constexpr const char* StatsPath = "Stats/TeamStats";

    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    std::shared_ptr<Kelm::Team> myTeam;
    std::shared_ptr<Kelm::PlayerData> myPlayerData;
    std::shared_ptr<Kelm::Career::Season> season;
    // Lives in myPlayerData, which this screen holds.
    Kelm::Campaign* campaign = nullptr;
    Engine::Handle<UIList> uiListSeason;
    Engine::Handle<UITeamMenu> uiTeamMenu;
    Engine::Handle<GameUI> tabs;
    Engine::Handle<UIFinancesMenu> financesMenu;

    void ShowMyTeam();
    // Opens the finances tab; with showSponsors also its sponsorships and the sponsor offers.
    void ShowFinancesTab(bool showSponsors);
    // Redraws the header after money has moved; the tabs rebuild when shown.
    void Refresh();

    void OnShowMenuMyTeam();
    void OnShowMenuSeason();
    void OnShowMenuStats();
    void ShowEditMyTeamClick();

    void UpdateLabels();
    void UpdateKredosLabel();
    void UpdateSeasonPointsLabel();
    void BuildSeasonLeagueList();

    static std::string PayDayText(const Kelm::Team& team);
    static std::string DistanceText(float kilometres, float metres);
    static std::string StaffScoreText(float normalized);
    // "-" for a team without season points, else the 1-based place.
    static std::string LeaguePosition(const Kelm::Team& team, int position);

protected:
    void Awake() override;

private:
    void LookUp();
    Engine::GameObject* InTabs(const std::string& path) const;
    Engine::Routine ShowNoSeasonMenu();
    Engine::Routine FinancesTabRoutine(bool showSponsors);
    void DecorateLeagueRow(const Kelm::Team& team, Engine::GameObject& row, int position);

    Engine::Handle<Engine::GameObject> myTeamRow;
    static inline Engine::Handle<UIMyTeamMenu> instance;
};
