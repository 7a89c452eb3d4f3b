/*
 * Walks the player through the pages that follow an online ride, fed by the quit statistics held
 * by the game server client. Bind gathers the session and builds the list of pages to visit, then
 * ShowPage opens one and the matching OnShowMenu handler fills it. Pages with a count run it as a
 * routine, and pageRoutine holds the current one so that it can be stopped before another starts.
 * A page with nothing to show passes control to NextAchievement, which closes the screen when no
 * page follows.
 */
#include "Scripts/UI/Menus/UIMultiplayerEventAchievedMenu.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Core/TextCap.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/AchievementPages.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIDashboard.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Audio/AudioClipCodec.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Time.h"
#include "engine/Render/ParticleSystem.h"
#include "engine/Services/NumberFormat.h"

namespace {

// From this rank on there is no next rank, so ShowXP passes 0 as its requirement and the progress
// label stays empty.
constexpr int TopRank = 100;
constexpr int BadgeResolution = 128;

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

// Points into the hub's own optional, so the result must not be kept across frames; the handlers
// ask again on each call. Null means there is no hub or no statistics have arrived.
const Kelm::OnlineQuitStats* QuitStats() {
    const GameServerClientUtility* hub = GameServerClientUtility::Instance();
    return hub != nullptr && hub->MyQuitStats ? &*hub->MyQuitStats : nullptr;
}

}  // namespace

// Handlers are found by these strings, and the OnShowMenu ones end in the name of their menu or
// page, such as "Rank" for RankPage. A renamed page needs its message renamed too.
void UIMultiplayerEventAchievedMenu::Reflect(
    Engine::TypeBuilder<UIMultiplayerEventAchievedMenu>& t) {
    using Screen = UIMultiplayerEventAchievedMenu;
    t.Message("OnShowMenuMultiplayerAchieve", &Screen::OnShowMenuMultiplayerAchieve)
        .Message("OnShowMenuRank", &Screen::OnShowMenuRank)
        .Message("OnShowMenuKredos", &Screen::OnShowMenuKredos)
        .Message("OnShowMenuResult", &Screen::OnShowMenuResult)
        .Message("OnShowMenuClassifications", &Screen::OnShowMenuClassifications)
        .Message("NextAchievement", &Screen::NextAchievement)
        .Message("PrevAchievement", &Screen::PrevAchievement)
        .Message("UpdateButtons", &Screen::UpdateButtons)
        .Message("Close", &Screen::Close)
        .Field("coinLoopSfx", &Screen::coinLoopSfx)
        .Field("cashierSfx", &Screen::cashierSfx);
}

std::vector<ScreenPath> UIMultiplayerEventAchievedMenu::RequiredPaths(
    const UIMultiplayerEventAchievedMenu&) {
    const std::string pages = std::string(AchievementsPath) + "/";
    std::vector<ScreenPath> paths{Requires<GameUI>(AchievementsPath),
                                  Requires<Engine::Text>("Panel/Title"),
                                  Requires<Engine::Button>("Panel/ButtonPrev"),
                                  Requires<Engine::Button>("Panel/ButtonNext"),
                                  Requires<Engine::Text>(pages + "Rank/XP"),
                                  Requires<Engine::Text>(pages + "Rank/ProgressLabel"),
                                  ScreenPath{pages + "Rank/XPSlider/Fill"},
                                  ScreenPath{pages + "Rank/XPSlider/Dummy"},
                                  Requires<Engine::Image>(pages + "Rank/Rank"),
                                  ScreenPath{pages + "Rank/Particles"},
                                  Requires<Engine::Text>(pages + "Kredos/Balance"),
                                  Requires<Engine::Text>(pages + "Kredos/Prize"),
                                  Requires<Engine::CanvasGroup>(pages + "Result/Podium"),
                                  Requires<Engine::Image>(pages + "Result/Podium/Trophy"),
                                  Requires<Engine::Text>(pages + "Result/Podium/Position"),
                                  Requires<Engine::CanvasGroup>(pages + "Result/NonePodium"),
                                  Requires<Engine::Text>(pages + "Result/NonePodium/Position"),
                                  Requires<Engine::Text>(pages + "Result/Starters"),
                                  ScreenPath{pages + "Result/Particles"},
                                  Requires<Engine::Text>(pages + "Classifications/Title")};
    for (const char* jersey : {"JerseyGC", "JerseySC", "JerseyMC", "JerseyYC"}) {
        const std::string group = pages + "Classifications/" + jersey;
        paths.push_back(Requires<Engine::CanvasGroup>(group));
        paths.push_back(Requires<Engine::Image>(group + "/Flag"));
        paths.push_back(Requires<Engine::Text>(group + "/RiderName"));
        paths.push_back(Requires<Engine::Text>(group + "/TeamName"));
    }
    return paths;
}

void UIMultiplayerEventAchievedMenu::Awake() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
}

// Refreshes the session, campaign and page list whenever the screen is shown, since the ride that
// just ended differs from the one known at Awake.
void UIMultiplayerEventAchievedMenu::Bind() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
    const World* run = world.Get();
    session = run != nullptr ? run->SessionSnapshot() : nullptr;
    campaign = Kelm::Campaign::Instance();
    audioSource = gameObject->GetComponent<Engine::AudioSource>();
    if (!achievements) {
        if (Engine::GameObject* pages = ScreenChildren::Find(*gameObject, AchievementsPath))
            achievements = pages->GetComponent<GameUI>();
    }
    // Cleared before the early return, so a missing session leaves an empty list rather than the
    // pages of an earlier ride. UpdateButtons and PrevAchievement treat an empty list as having
    // nothing before the current page.
    menus.clear();
    if (!session || !achievements)
        return;
    // The classifications page is dropped just for a racing session whose race is known not to be
    // a stage. Other sessions keep it in the list, and OnShowMenuClassifications skips it when it
    // is reached.
    const auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    const bool notStage = session->type == Kelm::SessionType::Racing && racing && racing->race &&
                          racing->race->type != Kelm::RaceTypes::Stage;
    for (const std::string& page : achievements->menus) {
        if (!(notStage && page == ClassificationsPage))
            menus.push_back(page);
    }
}

Engine::GameObject* UIMultiplayerEventAchievedMenu::Page(const char* name) const {
    const GameUI* pages = achievements.Get();
    return pages != nullptr ? pages->GetMenu(name) : nullptr;
}

std::string UIMultiplayerEventAchievedMenu::CurrentPage() const {
    return AchievementPages::Current(achievements.Get());
}

double UIMultiplayerEventAchievedMenu::CountSeconds(int steps, double stepSeconds) {
    // For example, 200 XP at 0.005 s a step takes 1 s, while 1000 XP would take 5 s and is cut to
    // 3. A negative difference gives 0, so the final value appears without counting.
    return std::clamp(steps * stepSeconds, 0.0, LongestCountSeconds);
}

std::string UIMultiplayerEventAchievedMenu::StartersText(int starters) {
    return "out of " + std::to_string(starters) + " starter" + (starters == 1 ? "" : "s");
}

std::string UIMultiplayerEventAchievedMenu::ProgressText(int xp, int nextRankXP, int nextRank) {
    // Also covers the top rank, where nextRankXP is 0 and the difference cannot be positive for
    // any XP of 0 or more.
    if (nextRankXP - xp <= 0)
        return "";
    return "+" + N0(nextRankXP - xp) + " XP until rank " + std::to_string(nextRank);
}

// --- The sequence -----------------------------------------------------------------------

void UIMultiplayerEventAchievedMenu::OnShowMenuMultiplayerAchieve() {
    // Has to come first: ShowPage and the button state depend on the pages and the list that Bind
    // sets up.
    Bind();
    const Kelm::OnlineQuitStats* stats = QuitStats();
    if (stats == nullptr) {
        Close();
        return;
    }
    ScreenChildren::SetText(*gameObject, "Panel/Title",
                            Kelm::CapText(stats->sessionName, MaxSessionNameChars));
    ShowPage(RankPage);
}

void UIMultiplayerEventAchievedMenu::ShowPage(const std::string& page) {
    if (GameUI* pages = achievements.Get())
        pages->ShowMenu(page);
    // Follows ShowMenu because the buttons depend on which page is now current.
    UpdateButtons();
}

void UIMultiplayerEventAchievedMenu::StopPages() {
    StopRoutine(pageRoutine);
    pageRoutine = {};
}

void UIMultiplayerEventAchievedMenu::NextAchievement() {
    // The kredos count plays through this source, so leaving its page must silence it, even when
    // the next step is to close.
    if (Engine::AudioSource* source = audioSource.Get())
        source->Stop();
    const std::optional<std::string> next = AchievementPages::After(menus, CurrentPage());
    if (!next) {
        Close();
        return;
    }
    if (GameUI* global = ui.Get())
        global->Click();
    ShowPage(*next);
}

void UIMultiplayerEventAchievedMenu::PrevAchievement() {
    if (menus.empty())
        return;
    if (GameUI* global = ui.Get())
        global->Click();
    ShowPage(AchievementPages::Before(menus, CurrentPage()));
}

void UIMultiplayerEventAchievedMenu::UpdateButtons() {
    AchievementPages::UpdateButtons(*gameObject, menus.empty() || CurrentPage() == menus.front());
}

void UIMultiplayerEventAchievedMenu::Close() {
    // The count is stopped before anything is hidden, and this happens even if the start UI is
    // missing and the rest is skipped.
    StopPages();
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    start->HideMenu(MenuName);
    start->ShowMenuImmediate("Dashboard");
    if (UIDashboard* dashboard = UIDashboard::Instance())
        dashboard->SelectMultiplayerInstant();
}

// --- Rank -----------------------------------------------------------------------------------

void UIMultiplayerEventAchievedMenu::ShowXP(int xp, int& shownRank) {
    Engine::GameObject* page = Page(RankPage);
    if (page == nullptr)
        return;
    // The bar shows progress within the rank, not the total. If rank 2 began at 100 XP and rank 3
    // at 300, then 150 XP would fill 50 of 200 and the label would read "+150 XP until rank 3".
    const int rank = Kelm::OnlinePlayer::RankForXP(xp);
    const int from = Kelm::OnlinePlayer::XPRequiredForRank(rank);
    const int to = rank >= TopRank ? 0 : Kelm::OnlinePlayer::XPRequiredForRank(rank + 1);
    if (Engine::GameObject* slider = ScreenChildren::Find(*page, "XPSlider"))
        GameUI::UpdateXPSlider(*slider, static_cast<float>(xp - from),
                               static_cast<float>(to - from));
    ScreenChildren::SetText(*page, "XP", N0(xp) + " XP");
    ScreenChildren::SetText(*page, "ProgressLabel", ProgressText(xp, to, rank + 1));
    // ShowXP runs each frame of a count, so the badge and number are redrawn just when the rank
    // changes. The caller keeps shownRank and starts it at 0, which makes the first call draw them
    // for any other rank.
    if (rank != shownRank) {
        if (auto* badge = ScreenChildren::Get<Engine::Image>(*page, "Rank")) {
            GameUI::UpdateRankBadge(*badge, rank, BadgeResolution);
            // Without a badge picture for the rank the ring and the number stand alone.
            badge->SetEnabled(!badge->sprite.empty());
        }
        ScreenChildren::SetText(*page, "Rank/Number", std::to_string(rank));
        shownRank = rank;
    }
}

void UIMultiplayerEventAchievedMenu::OnShowMenuRank() {
    const Kelm::OnlineQuitStats* stats = QuitStats();
    // Once the count has finished, coming back to this page leaves the final figures standing
    // instead of counting again.
    if (stats == nullptr || rankMenuDone)
        return;
    StopPages();
    pageRoutine = StartRoutine(CountXP(stats->xpStart, stats->xpTotal));
}

Engine::Routine UIMultiplayerEventAchievedMenu::CountXP(int start, int end) {
    Engine::GameObject* page = Page(RankPage);
    if (page == nullptr)
        co_return;
    Engine::ParticleSystem* particles = AchievementPages::Particles(*page, "Particles");
    int shownRank = 0;
    ShowXP(start, shownRank);
    co_await Engine::WaitForSecondsRealtime{AchievementPages::PauseSeconds};
    const double duration = CountSeconds(end - start, XPStepSeconds);
    // The position in the count comes from elapsed time and not from the number of frames, so a
    // slow frame skips values but does not lengthen the count.
    const double began = Engine::Time::UnscaledTime();
    for (;;) {
        const double elapsed = Engine::Time::UnscaledTime() - began;
        if (elapsed >= duration)
            break;
        if (particles != nullptr && !particles->IsPlaying())
            particles->Play();
        ShowXP(AchievementPages::ValueAt(start, end, elapsed, duration), shownRank);
        co_await Engine::NextFrame{};
    }
    // The loop ends before it reaches the exact total, so the last value is set here. If the total
    // is below the start, the start stays on display.
    ShowXP(std::max(start, end), shownRank);
    if (particles != nullptr)
        particles->Stop();
    // Set at the very end, so a count stopped halfway by leaving the page begins anew on return.
    rankMenuDone = true;
}

// --- Kredos ---------------------------------------------------------------------------------

void UIMultiplayerEventAchievedMenu::OnShowMenuKredos() {
    const Kelm::OnlineQuitStats* stats = QuitStats();
    Engine::GameObject* page = Page(KredosPage);
    if (stats == nullptr || kredosMenuDone || page == nullptr)
        return;
    StopPages();
    const Engine::Handle<UIMultiplayerEventAchievedMenu> self =
        SelfAs<UIMultiplayerEventAchievedMenu>();
    const int start = stats->kredosStart;
    // Keeps the balance from counting down: with a start of 500 and a total of 450 the end is 500
    // and the duration 0.
    const int end = std::max(stats->kredosStart, stats->kredosTotal);
    // The first callback tells whether the kredos page is still the current one, the second marks
    // the count as done. Both go through a handle, so they do nothing harmful once the screen is
    // gone.
    pageRoutine = StartRoutine(AchievementPages::CountKredos(
        page->Self(), audioSource, coinLoopSfx, cashierSfx, start, end,
        CountSeconds(end - start, KredoStepSeconds),
        [self] {
            const UIMultiplayerEventAchievedMenu* screen = self.Get();
            return screen != nullptr && screen->CurrentPage() == KredosPage;
        },
        [self] {
            if (UIMultiplayerEventAchievedMenu* screen = self.Get())
                screen->kredosMenuDone = true;
        }));
}

// --- Result ---------------------------------------------------------------------------------

void UIMultiplayerEventAchievedMenu::OnShowMenuResult() {
    // Comes before the checks, so a count from another page is stopped even when this page is
    // skipped.
    StopPages();
    const Kelm::OnlineQuitStats* stats = QuitStats();
    Engine::GameObject* page = Page(ResultPage);
    // A rider who left before the finish, or a ride that is not an event, has no place.
    if (stats == nullptr || stats->eventPosition < 1 || page == nullptr) {
        NextAchievement();
        return;
    }
    AchievementPages::ShowPlace(*page, stats->eventPosition);
    ScreenChildren::SetText(*page, "Starters", StartersText(stats->totalEventStarters));
}

// --- Classifications ------------------------------------------------------------------------

void UIMultiplayerEventAchievedMenu::OnShowMenuClassifications() {
    StopPages();
    const auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    Engine::GameObject* page = Page(ClassificationsPage);
    // The order matters: a null racing also covers a null session, so session is not dereferenced
    // before that test. ShowStageLeaders runs last and its false result skips the page as well.
    if (!racing || session->type != Kelm::SessionType::Racing || !racing->race || page == nullptr ||
        !AchievementPages::ShowStageLeaders(*page, racing->race->Stage))
        NextAchievement();
}

TAVRIN_REGISTER_COMPONENT(UIMultiplayerEventAchievedMenu);
TAVRIN_SCREEN_CONTRACT(UIMultiplayerEventAchievedMenu);
