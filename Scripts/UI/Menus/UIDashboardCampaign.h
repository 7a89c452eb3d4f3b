#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
class Campaign;
class PlayerData;
class Team;
}  // namespace Kelm
class GameUI;
class Vendor;
class World;

// The career's home screen (menu "DashboardCampaign"): the career team's summary and
// finances, the current season and challenge, and the ways on to the calendar, the
// challenge, the next season and the my-team page. Each showing raises, in a fixed order,
// the warnings and prompts the career's state calls for, and plays the beginner-goals panel
// that pays each goal's reward once.
class UIDashboardCampaign : public Engine::Component {
    TAVRIN_COMPONENT(UIDashboardCampaign, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIDashboardCampaign>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIDashboardCampaign& screen);
    static UIDashboardCampaign* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "DashboardCampaign";
    static constexpr const char* RightPanelsPath = "Panel/RightPanels";
    static constexpr const char* SummaryPath = "Panel/RightPanels/TeamSummary";
    static constexpr const char* FinancePath = "Panel/RightPanels/FinancialSummary";
    static constexpr const char* FitnessButtonPath = "Panel/RightPanels/TeamSummary/ButtonFF";
    static constexpr const char* CareerPath = "Panel/PanelLeft/Career";
    // The screens the dashboard raises, by menu name.
    static constexpr const char* BankruptcyMenu = "Bankruptcy";
    static constexpr const char* AdvisorMenu = "FinancialAdvisor";
    static constexpr const char* SeasonCompleteMenu = "CompleteSeason";
    static constexpr const char* FitnessMenu = "FitnessFatigue";
    static constexpr const char* GoalsMenu = "BeginnerGoals";
    static constexpr const char* CareerMenu = "Career";
    static constexpr float AdvisorDelaySeconds = 1.0f;
    // The "Earnings" window, the same as the finance report's middle column.
    static constexpr double EarningsWindowSeconds = 11230000.0;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    // Set by the career clock when its fitness or fatigue update changed riders; the next
    // showing opens the report and clears it.
    bool ShowFFMenu = false;
    // The sponsor prompt comes at most once per life of the start interface.
    bool shownSponsorAdvisor = false;
    // The screens the last showing raised, in the order it raised them.
    std::vector<std::string> raisedPrompts;

    void OnShowMenuDashboardCampaign();
    void ShowCalendarTap();
    void ShowCareerTap();
    void NextSeasonTap();
    void EditCampaignTeamTap();
    void ShowFitnessFatigueTap();

    // "#-" without season points, else "#" and the place.
    static std::string RankingText(const Kelm::Team& team);
    // The launch label, the challenge's name, the season and the progress of the career box.
    struct CareerBox {
        std::string launch, step, season, progress;
    };
    static CareerBox CareerBoxTexts(const Kelm::Campaign& campaign);
    // The warning comes below a quarter of the bankruptcy threshold, compared exactly.
    static bool BankruptcyWarned(int kredos);
    static bool SponsorPromptDue(const Kelm::Team& team);
    // Career-team riders whose fitness or fatigue the clock last changed.
    static int AffectedRiderCount(const Kelm::Team& team);
    // "N% completed" for the number of goals reached.
    static std::string GoalsPercentText(int achieved);

protected:
    void Awake() override;

private:
    void LookUp();
    void RaisePrompts(const Kelm::PlayerData& data, const Kelm::Team& team);
    void FillSummary(const Kelm::Team& team) const;
    void FillFinances(const Kelm::Team& team) const;
    void FillCareerBox(const Kelm::Campaign& campaign) const;
    void ShowGroup(const std::string& path, bool shown) const;
    void ShowStartMenu(const char* menu);
    Engine::Routine ShowAdvisorLater();
    Engine::Routine PlayBeginnerGoals();
    // Pays one goal's reward unless its mark says it was paid; the mark is stored first.
    bool PayGoal(const char* rewardKey, int reward);

    // A screen that is not built yet: the button says so in the log and does nothing else.

    Engine::RoutineHandle goalsRoutine;
    static inline Engine::Handle<UIDashboardCampaign> instance;
};
