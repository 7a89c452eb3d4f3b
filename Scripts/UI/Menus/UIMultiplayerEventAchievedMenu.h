#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Engine.h"

namespace Kelm {
class Campaign;
class Session;
}  // namespace Kelm
class GameUI;
class Vendor;
class World;

// The pages after an online ride (menu "MultiplayerAchieve"), from the quit statistics the
// game server sent: the rank page counts the experience up, the kredos page counts the prize
// into the balance, the result page shows the finishing place with a trophy for the podium,
// and the classifications page the leaders after a stage. The counts run by elapsed time on
// the unscaled clock and never take longer than a few seconds, whatever the sums or the time
// scale. Without statistics (the server never answered the quit) the screen closes at once;
// without a session only the rank page is shown. Closing ends at the multiplayer entry.
class UIMultiplayerEventAchievedMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIMultiplayerEventAchievedMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMultiplayerEventAchievedMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIMultiplayerEventAchievedMenu& screen);

    static constexpr const char* MenuName = "MultiplayerAchieve";
    static constexpr const char* AchievementsPath = "Panel/Achievements";
    static constexpr const char* RankPage = "Rank";
    static constexpr const char* KredosPage = "Kredos";
    static constexpr const char* ResultPage = "Result";
    static constexpr const char* ClassificationsPage = "Classifications";
    // A count steps this often, and never runs longer than the longest count.
    static constexpr double XPStepSeconds = 0.005;
    static constexpr double KredoStepSeconds = 0.001;
    static constexpr double LongestCountSeconds = 3.0;
    static constexpr std::size_t MaxSessionNameChars = 64;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    std::shared_ptr<Kelm::Session> session;
    Kelm::Campaign* campaign = nullptr;
    Engine::Handle<GameUI> achievements;
    Engine::Handle<Engine::AudioSource> audioSource;
    std::vector<std::string> menus;
    bool rankMenuDone = false;
    bool kredosMenuDone = false;
    std::shared_ptr<Engine::AudioClip> coinLoopSfx, cashierSfx;

    void OnShowMenuMultiplayerAchieve();
    void OnShowMenuRank();
    void OnShowMenuKredos();
    void OnShowMenuResult();
    void OnShowMenuClassifications();
    void NextAchievement();
    void PrevAchievement();
    void UpdateButtons();
    void Close();

    std::string CurrentPage() const;
    // Seconds a count of `steps` steps of `stepSeconds` takes, at most the longest count.
    static double CountSeconds(int steps, double stepSeconds);
    // "out of 1 starter", "out of 12 starters".
    static std::string StartersText(int starters);
    // "+150 XP until rank 3"; "" when the next rank is reached (or there is none).
    static std::string ProgressText(int xp, int nextRankXP, int nextRank);

protected:
    void Awake() override;

private:
    void Bind();
    void ShowPage(const std::string& page);
    void StopPages();
    Engine::GameObject* Page(const char* name) const;
    void ShowXP(int xp, int& shownRank);
    Engine::Routine CountXP(int start, int end);

    Engine::RoutineHandle pageRoutine;
};
