#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
class Campaign;
class Team;
}  // namespace Kelm
class GameUI;
class Vendor;
class World;

// The career's home screen (menu "DashboardCampaign"): the career team's summary, the
// current season and challenge, and the ways on to the calendar, the challenge, the next
// season and the my-team page. It also holds the request flag the career clock sets: open the
// fitness-and-fatigue report when the dashboard is next shown.
class UIDashboardCampaign : public Engine::Component {
    TAVRIN_COMPONENT(UIDashboardCampaign, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIDashboardCampaign>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIDashboardCampaign& screen);
    static UIDashboardCampaign* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "DashboardCampaign";
    static constexpr const char* RightPanelsPath = "Panel/RightPanels";
    static constexpr const char* SummaryPath = "Panel/RightPanels/TeamSummary";
    static constexpr const char* CareerPath = "Panel/PanelLeft/Career";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    bool ShowFFMenu = false;

    void OnShowMenuDashboardCampaign();
    void ShowCalendarTap();
    void ShowCareerTap();
    void NextSeasonTap();
    void EditCampaignTeamTap();

    // "#-" without season points, else "#" and the place.
    static std::string RankingText(const Kelm::Team& team);
    // The launch label, the challenge's name, the season and the progress of the career box.
    struct CareerBox {
        std::string launch, step, season, progress;
    };
    static CareerBox CareerBoxTexts(const Kelm::Campaign& campaign);

protected:
    void Awake() override;

private:
    void LookUp();
    void FillSummary(const Kelm::Team& team) const;
    void FillCareerBox(const Kelm::Campaign& campaign) const;
    void ShowGroup(const std::string& path, bool shown) const;
    // A screen that is not built yet: the button says so in the log and does nothing else.
    static void NotYetBuilt(const char* what);

    static inline Engine::Handle<UIDashboardCampaign> instance;
};
