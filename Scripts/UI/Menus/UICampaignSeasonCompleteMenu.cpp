/*
 * Presents a finished career season as a podium page and a statistics page that the player steps
 * through. Showing the menu sets the title and opens the podium; the page handlers then start a
 * coroutine that fills the page, plays its animation, holds it and marks it done. A handler does
 * nothing before the menu itself has been shown or once its page is done. Both pages keep their
 * coroutine in one shared handle, so starting one ends a run still in progress. Stepping past the
 * last page closes the menu and saves the marker for the following season.
 */
#include "Scripts/UI/Menus/UICampaignSeasonCompleteMenu.h"

#include <algorithm>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Progress.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/AchievementPages.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Animation/Animation.h"
#include "engine/Render/ParticleSystem.h"
#include "engine/Services/NumberFormat.h"

namespace {

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

// The prefix applies to the flag alone, because the jersey sits beside the team's group and not
// inside it. The podium's first team uses "Team1/Flag" and "Jersey1", while the statistics page
// passes an empty prefix and gets "Flag" and "Jersey". If one of the two objects is missing, the
// other is still set.
void Decorate(Engine::GameObject& page, const std::string& prefix, const std::string& jersey,
              const Kelm::Team& team) {
    if (Engine::GameObject* mask = ScreenChildren::Find(page, jersey))
        GameUI::DecorateClothingMask(*mask, &team);
    if (auto* flag = ScreenChildren::Get<Engine::Image>(page, prefix + "Flag"))
        GameUI::UpdateFlag(*flag, team.country());
}

}  // namespace

// The OnShowMenu strings end in the values of MenuName, PodiumPage and StatsPage, so a renamed
// menu or page has to be renamed here as well.
void UICampaignSeasonCompleteMenu::Reflect(Engine::TypeBuilder<UICampaignSeasonCompleteMenu>& t) {
    t.Message("OnShowMenuCompleteSeason", &UICampaignSeasonCompleteMenu::OnShowMenuCompleteSeason)
        .Message("NextAchievement", &UICampaignSeasonCompleteMenu::NextAchievement)
        .Message("PrevAchievement", &UICampaignSeasonCompleteMenu::PrevAchievement)
        .Message("UpdateButtons", &UICampaignSeasonCompleteMenu::UpdateButtons)
        .Message("DisableButtons", &UICampaignSeasonCompleteMenu::DisableButtons)
        .Message("OnShowMenuPodiums", &UICampaignSeasonCompleteMenu::OnShowMenuPodiums)
        .Message("OnShowMenuTeamStats", &UICampaignSeasonCompleteMenu::OnShowMenuTeamStats);
}

// These paths start at the screen, whereas the coroutines search from their page:
// "Panel/Achievements/Podiums/Team1/Name" here is "Team1/Name" in PlayPodium. A renamed object has
// to change in both places. The particles and the page animations are not listed, and the
// coroutines run without them.
std::vector<ScreenPath> UICampaignSeasonCompleteMenu::RequiredPaths(
    const UICampaignSeasonCompleteMenu&) {
    std::vector<ScreenPath> paths = {
        Requires<GameUI>(AchievementsPath), Requires<Engine::Text>("Panel/Title"),
        Requires<Engine::Button>("Panel/ButtonNext"), Requires<Engine::Button>("Panel/ButtonPrev")};
    const std::string podium = std::string(AchievementsPath) + "/Podiums/";
    for (const char* n : {"1", "2", "3"}) {
        paths.push_back(ScreenPath{podium + "Jersey" + n});
        paths.push_back(Requires<Engine::Image>(podium + "Team" + n + "/Flag"));
        paths.push_back(Requires<Engine::Text>(podium + "Team" + n + "/Name"));
        paths.push_back(Requires<Engine::Text>(podium + "Team" + n + "/Points"));
    }
    const std::string stats = std::string(AchievementsPath) + "/TeamStats/";
    paths.push_back(ScreenPath{stats + "Jersey"});
    paths.push_back(Requires<Engine::Image>(stats + "Flag"));
    for (const char* text : {"Team Name", "About", "SeasonPoints/Points", "Victories/Victories",
                             "Time/Time", "Distance/DistElev"})
        paths.push_back(Requires<Engine::Text>(stats + text));
    return paths;
}

void UICampaignSeasonCompleteMenu::Awake() {
    LookUp();
}

// Runs on waking and again on showing, so a container that was not found the first time gets
// another chance. Once found it is kept, but its page list is copied anew on each call.
void UICampaignSeasonCompleteMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
    if (!achievements) {
        if (Engine::GameObject* pages = ScreenChildren::Find(*gameObject, AchievementsPath))
            achievements = pages->GetComponent<GameUI>();
    }
    if (achievements)
        menus = achievements->menus;
}

Engine::GameObject* UICampaignSeasonCompleteMenu::Page(const char* name) const {
    const GameUI* pages = achievements.Get();
    return pages != nullptr ? pages->GetMenu(name) : nullptr;
}

std::string UICampaignSeasonCompleteMenu::CurrentPage() const {
    return AchievementPages::Current(achievements.Get());
}

std::string UICampaignSeasonCompleteMenu::SeasonResultText(int place) {
    return "Season Result: " + (place > 0 ? Vendor::AddOrdinal(place) : std::string("0"));
}

std::string UICampaignSeasonCompleteMenu::DistanceText(float km, float metres) {
    return N0(km) + "km\n" + N0(metres) + "m";
}

void UICampaignSeasonCompleteMenu::OnShowMenuCompleteSeason() {
    LookUp();
    // The campaign is read on every showing, so it is always the signed-in player's.
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Career::Season> season =
        campaign != nullptr ? campaign->CurrentSeason() : nullptr;
    // Without a current season the title falls back to "Season 0 Completed!".
    ScreenChildren::SetText(
        *gameObject, "Panel/Title",
        "Season " + std::to_string(season ? season->Number : 0) + " Completed!");
    // Has to be set before ShowPage: the podium handler returns early while it is false, and the
    // first page would stay unfilled.
    presenting = true;
    ShowPage(PodiumPage);
}

void UICampaignSeasonCompleteMenu::ShowPage(const std::string& page) {
    if (GameUI* pages = achievements.Get())
        pages->ShowMenu(page);
    // Comes after the switch because the buttons depend on CurrentPage, which asks the container.
    UpdateButtons();
}

// After yields no value when no page follows, and that is what ends the presentation.
void UICampaignSeasonCompleteMenu::NextAchievement() {
    if (const std::optional<std::string> next = AchievementPages::After(menus, CurrentPage())) {
        if (GameUI* global = ui.Get())
            global->Click();
        ShowPage(*next);
        return;
    }
    if (GameUI* start = startUI.Get())
        start->HideMenuTap(MenuName);
    Vendor* store = vendor.Get();
    // The menu is already hidden by now, so it closes even without player data; in that case no
    // marker is stored.
    if (store == nullptr || !store->myPlayerData)
        return;
    // The marker goes one past the current season index, so with currentSeason at 2 it becomes 3.
    // It is set before the save so that the saved data contains it.
    Kelm::Career::Progress::SetSeasonMarker(*store->myPlayerData,
                                            store->myPlayerData->campaign.currentSeason + 1);
    store->SavePlayerData(true);
}

// With no pages the tap does nothing, not even the click. Before returns a plain name and not an
// optional one, so its result is shown as it comes.
void UICampaignSeasonCompleteMenu::PrevAchievement() {
    if (menus.empty())
        return;
    if (GameUI* global = ui.Get())
        global->Click();
    ShowPage(AchievementPages::Before(menus, CurrentPage()));
}

// The flag is true on the first page. The empty test must stay on the left, since front() on an
// empty vector is undefined; an empty list counts as being on the first page.
void UICampaignSeasonCompleteMenu::UpdateButtons() {
    AchievementPages::UpdateButtons(*gameObject, menus.empty() || CurrentPage() == menus.front());
}

void UICampaignSeasonCompleteMenu::DisableButtons() {
    AchievementPages::DisableButtons(*gameObject, menus.empty() || CurrentPage() == menus.front());
}

// The caller is resumed when the animation has ended and the hold has passed. The state name is
// kept as a bare pointer across the waits, so it must outlive the coroutine; the callers pass
// string literals.
Engine::Routine UICampaignSeasonCompleteMenu::PlayAnimation(Engine::GameObject* page,
                                                            const char* state) {
    Engine::Handle<Engine::Animation> animation = page != nullptr
                                                      ? page->GetComponent<Engine::Animation>()
                                                      : Engine::Handle<Engine::Animation>();
    // The handle is tested again on each check, so the wait also ends if the animation object goes
    // away while playing.
    if (animation && animation->Play(state))
        co_await Engine::WaitWhile{
            [animation, state] { return animation && animation->IsPlaying(state); }};
    // Reached even when there is no animation to play, so the page still gets its hold. Real time
    // keeps the hold the same length whatever the time scale.
    co_await Engine::WaitForSecondsRealtime{HoldSeconds};
}

void UICampaignSeasonCompleteMenu::OnShowMenuPodiums() {
    if (!presenting || podiumMenuDone)
        return;
    // Stops the other page's run or an earlier one of this page. A run stopped this way never sets
    // its done flag, so that page plays again when it is next opened.
    StopRoutine(pageRoutine);
    pageRoutine = StartRoutine(PlayPodium());
}

Engine::Routine UICampaignSeasonCompleteMenu::PlayPodium() {
    const Vendor* store = vendor.Get();
    Engine::GameObject* page = Page(PodiumPage);
    const std::vector<std::shared_ptr<Kelm::Team>> ordered =
        store != nullptr ? store->TeamsOrderedPoints() : std::vector<std::shared_ptr<Kelm::Team>>();
    // The loop below reads the first three teams unchecked. With fewer teams, or no page, the
    // podium counts as done and is not tried again.
    if (ordered.size() < 3 || page == nullptr) {
        podiumMenuDone = true;
        co_return;
    }
    // List index 0 is first place and fills the objects numbered 1, up to index 2 for those
    // numbered 3.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const Kelm::Team& team = *ordered[static_cast<std::size_t>(i)];
        Decorate(*page, "Team" + n + "/", "Jersey" + n, team);
        ScreenChildren::SetText(*page, "Team" + n + "/Name", team.name);
        ScreenChildren::SetText(*page, "Team" + n + "/Points", N0(team.seasonPoints));
    }
    Engine::GameObject* holder = ScreenChildren::Find(*page, "Particles");
    Engine::Handle<Engine::ParticleSystem> particles =
        holder != nullptr ? holder->GetComponentInChildren<Engine::ParticleSystem>()
                          : Engine::Handle<Engine::ParticleSystem>();
    if (particles)
        particles->Play();
    co_await PlayAnimation(page, "SeasonCompletePodiums");
    if (particles)
        particles->Stop();
    podiumMenuDone = true;
}

void UICampaignSeasonCompleteMenu::OnShowMenuTeamStats() {
    if (!presenting || statsMenuDone)
        return;
    StopRoutine(pageRoutine);
    pageRoutine = StartRoutine(PlayStats());
}

// Fills in the career team's season and then plays the page. If the vendor, the page or the team
// is missing, the page is marked done unfilled. Past that check the campaign is known to exist,
// because the team came from it.
Engine::Routine UICampaignSeasonCompleteMenu::PlayStats() {
    const Vendor* store = vendor.Get();
    Engine::GameObject* page = Page(StatsPage);
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Team> team = campaign != nullptr ? campaign->team() : nullptr;
    if (store == nullptr || page == nullptr || !team) {
        statsMenuDone = true;
        co_return;
    }
    const std::vector<std::shared_ptr<Kelm::Team>> ordered = store->TeamsOrderedPoints();
    // Compares pointers, so the list must hold the same Team object as the campaign. Found at
    // index 2 the place is 3; not found, it is 0 and SeasonResultText shows a bare "0".
    const auto at = std::find(ordered.begin(), ordered.end(), team);
    const int place = at == ordered.end() ? 0 : static_cast<int>(at - ordered.begin()) + 1;
    Decorate(*page, "", "Jersey", *team);
    ScreenChildren::SetText(*page, "Team Name", team->name);
    ScreenChildren::SetText(*page, "About", SeasonResultText(place));
    ScreenChildren::SetText(*page, "SeasonPoints/Points", N0(team->seasonPoints));
    ScreenChildren::SetText(*page, "Victories/Victories", N0(team->WinsSeason()));
    ScreenChildren::SetText(*page, "Time/Time", Vendor::GetHashedTimeString(campaign->seasonTime));
    ScreenChildren::SetText(*page, "Distance/DistElev",
                            DistanceText(campaign->seasonDistance, campaign->seasonElevation));
    co_await PlayAnimation(page, "TeamStatsMenuAnimation");
    if (auto animation = page->GetComponent<Engine::Animation>())
        animation->Stop();
    statsMenuDone = true;
}

TAVRIN_REGISTER_COMPONENT(UICampaignSeasonCompleteMenu);
TAVRIN_SCREEN_CONTRACT(UICampaignSeasonCompleteMenu);
