#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Audio/AudioClip.h"
#include "engine/Engine.h"

namespace Kelm {
class Campaign;
class Session;
class SessionResult;
}  // namespace Kelm
class GameUI;
class Vendor;
class World;

// What a finished career race earned (menu "CampaignRaceAchieved", over the race result):
// pages in the order of the container "Panel/Achievements" that count the season points and
// the prize into the team, show the team's best place (recording the beginner goals), the
// classification leaders after a stage, and the verdict on the challenge, which advances the
// career. The pages read the finished session the world keeps and compare it with the copy of
// the career team taken when it started. The counts run on the unscaled clock by elapsed
// time, so a page takes as long whatever the frame rate.
class UICampaignRaceAchievedMenu : public Engine::Component {
    TAVRIN_COMPONENT(UICampaignRaceAchievedMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UICampaignRaceAchievedMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UICampaignRaceAchievedMenu& screen);

    static constexpr const char* MenuName = "CampaignRaceAchieved";
    static constexpr const char* AchievementsPath = "Panel/Achievements";
    static constexpr const char* SeasonPointsPage = "SeasonPoints";
    static constexpr const char* KredosPage = "Kredos";
    static constexpr const char* BestResultPage = "BestResult";
    static constexpr const char* ClassificationsPage = "Classifications";
    static constexpr const char* ChallengePage = "ChallengeFinish";
    // Season points count at one per step of this many seconds.
    static constexpr double PointStepSeconds = 0.02;
    static constexpr float LongestPrizeCountSeconds = 6.0f;
    static constexpr float RowRevealSeconds = 0.2f;
    // A beginner goal needs more finishers than this.
    static constexpr int GoalFieldSize = 15;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> achievements;
    std::vector<std::string> menus;
    std::shared_ptr<Kelm::Session> session;
    bool seasonPointsMenuDone = false;
    bool kredosMenuDone = false;
    // The prize count's coins, looping while it counts, and the till once it has counted.
    std::shared_ptr<Engine::AudioClip> coinLoopSfx, cashierSfx;
    bool careerMenuDone = false;

    void OnShowMenuCampaignRaceAchieved();
    void NextAchievement();
    void PrevAchievement();
    void UpdateButtons();
    void DisableButtons();
    // The verdict page's buttons: back to the career dashboard.
    void ReturnToCareerTap();

    void OnShowMenuSeasonPoints();
    void OnShowMenuKredos();
    void OnShowMenuBestResult();
    void OnShowMenuClassifications();
    void OnShowMenuChallengeFinish();

    std::string CurrentPage() const;

    // The season points shown `elapsed` seconds into the count (after the pause).
    static int PointsShownAt(int start, int end, double elapsed);
    static double PointsCountSeconds(int start, int end);
    static double PrizeCountSeconds(int prize);
    // The balance shown `elapsed` seconds into a count of `duration` seconds.
    static int BalanceShownAt(int start, int end, double elapsed, double duration);
    // The place (1-based) of the first row of the team; 0 when it has none.
    static int BestPlace(const std::vector<Kelm::SessionResult>& results,
                         const std::string& teamId);

protected:
    void Awake() override;

private:
    void LookUp();
    void ShowPage(const std::string& page);
    void StopPages();
    Engine::GameObject* Page(const char* name) const;
    Engine::Routine CountSeasonPoints(int start, int end);
    Engine::Routine RevealObjectives(std::vector<Engine::Handle<Engine::GameObject>> rows,
                                     bool allAchieved);
    void RecordGoals(int place, int finishers);

    Engine::RoutineHandle pageRoutine;
};
