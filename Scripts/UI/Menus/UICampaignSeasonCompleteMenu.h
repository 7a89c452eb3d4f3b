#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
class Team;
}
class GameUI;
class Vendor;
class World;

// The end of a career season (menu "CompleteSeason", over the career dashboard): the podium
// of the three teams with the most season points and the career team's season, as pages of
// the container "Panel/Achievements". Leaving the last page stores the season marker, so each
// completed season is presented once.
class UICampaignSeasonCompleteMenu : public Engine::Component {
    TAVRIN_COMPONENT(UICampaignSeasonCompleteMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UICampaignSeasonCompleteMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UICampaignSeasonCompleteMenu& screen);

    static constexpr const char* MenuName = "CompleteSeason";
    static constexpr const char* AchievementsPath = "Panel/Achievements";
    static constexpr const char* PodiumPage = "Podiums";
    static constexpr const char* StatsPage = "TeamStats";
    static constexpr float HoldSeconds = 2.0f;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> achievements;
    std::vector<std::string> menus;
    bool podiumMenuDone = false;
    bool statsMenuDone = false;
    // Set by the first showing: the page container shows its pages for this screen alone.
    bool presenting = false;

    void OnShowMenuCompleteSeason();
    void NextAchievement();
    void PrevAchievement();
    void UpdateButtons();
    void DisableButtons();
    void OnShowMenuPodiums();
    void OnShowMenuTeamStats();

    std::string CurrentPage() const;
    // "Season Result: 3rd"; a team not in the list reads place 0 without suffix.
    static std::string SeasonResultText(int place);
    // "1,234km\n567m".
    static std::string DistanceText(float km, float metres);

protected:
    void Awake() override;

private:
    void LookUp();
    void ShowPage(const std::string& page);
    Engine::GameObject* Page(const char* name) const;
    Engine::Routine PlayPodium();
    Engine::Routine PlayStats();
    Engine::Routine PlayAnimation(Engine::GameObject* page, const char* state);

    Engine::RoutineHandle pageRoutine;
};
