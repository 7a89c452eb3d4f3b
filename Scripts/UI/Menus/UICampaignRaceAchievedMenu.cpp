/*
 * Leads the player page by page through what a finished session brought the career team: season
 * points, money, best place, stage leaders and the challenge verdict. Opening the menu takes the
 * session from the World, lists the pages that apply and shows the first; each page's show message
 * then fills it from that session. Pages with nothing to tell call NextAchievement themselves.
 * Animated pages share one routine slot, so the old routine is stopped before a new one starts,
 * and a done flag set at a routine's end keeps its page from playing again. The challenge page can
 * also advance the campaign.
 */
#include "Scripts/UI/Menus/UICampaignRaceAchievedMenu.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/SessionResult.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/AchievementPages.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Animation/Animation.h"
#include "engine/Audio/AudioClipCodec.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Render/ParticleSystem.h"
#include "engine/Services/NumberFormat.h"

namespace {

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

}  // namespace

void UICampaignRaceAchievedMenu::Reflect(Engine::TypeBuilder<UICampaignRaceAchievedMenu>& t) {
    t.Message("OnShowMenuCampaignRaceAchieved",
              &UICampaignRaceAchievedMenu::OnShowMenuCampaignRaceAchieved)
        .Message("NextAchievement", &UICampaignRaceAchievedMenu::NextAchievement)
        .Message("PrevAchievement", &UICampaignRaceAchievedMenu::PrevAchievement)
        .Message("UpdateButtons", &UICampaignRaceAchievedMenu::UpdateButtons)
        .Message("DisableButtons", &UICampaignRaceAchievedMenu::DisableButtons)
        .Message("ReturnToCareerTap", &UICampaignRaceAchievedMenu::ReturnToCareerTap)
        .Message("OnShowMenuSeasonPoints", &UICampaignRaceAchievedMenu::OnShowMenuSeasonPoints)
        .Message("OnShowMenuKredos", &UICampaignRaceAchievedMenu::OnShowMenuKredos)
        .Message("OnShowMenuBestResult", &UICampaignRaceAchievedMenu::OnShowMenuBestResult)
        .Message("OnShowMenuClassifications",
                 &UICampaignRaceAchievedMenu::OnShowMenuClassifications)
        .Message("OnShowMenuChallengeFinish",
                 &UICampaignRaceAchievedMenu::OnShowMenuChallengeFinish)
        .Field("coinLoopSfx", &UICampaignRaceAchievedMenu::coinLoopSfx)
        .Field("cashierSfx", &UICampaignRaceAchievedMenu::cashierSfx);
}

std::vector<ScreenPath> UICampaignRaceAchievedMenu::RequiredPaths(
    const UICampaignRaceAchievedMenu&) {
    return {Requires<GameUI>(AchievementsPath),
            Requires<Engine::Text>("Panel/Title"),
            Requires<Engine::Text>("Panel/Subtitle"),
            Requires<Engine::Button>("Panel/ButtonNext"),
            Requires<Engine::Button>("Panel/ButtonPrev"),
            Requires<Engine::Text>("Panel/Achievements/SeasonPoints/Points"),
            ScreenPath{"Panel/Achievements/SeasonPoints/RankingSlider"},
            Requires<Engine::Text>("Panel/Achievements/Kredos/Balance"),
            Requires<Engine::Text>("Panel/Achievements/Kredos/Prize"),
            Requires<Engine::Image>("Panel/Achievements/BestResult/Identity/Flag"),
            Requires<Engine::Text>("Panel/Achievements/BestResult/Identity/RiderName"),
            Requires<Engine::CanvasGroup>("Panel/Achievements/BestResult/Podium"),
            Requires<Engine::CanvasGroup>("Panel/Achievements/BestResult/NonePodium"),
            Requires<Engine::Image>("Panel/Achievements/BestResult/Podium/Trophy"),
            Requires<Engine::Text>("Panel/Achievements/BestResult/Podium/Position"),
            Requires<Engine::Text>("Panel/Achievements/BestResult/NonePodium/Position"),
            Requires<Engine::Text>("Panel/Achievements/Classifications/Title"),
            Requires<Engine::Text>("Panel/Achievements/ChallengeFinish/Title"),
            Requires<Engine::Text>("Panel/Achievements/ChallengeFinish/Season"),
            Requires<UIList>("Panel/Achievements/ChallengeFinish/Objectives"),
            Requires<Engine::CanvasGroup>("Panel/Achievements/ChallengeFinish/Continue"),
            Requires<Engine::CanvasGroup>("Panel/Achievements/ChallengeFinish/Retry"),
            Requires<Engine::CanvasGroup>("Panel/Achievements/ChallengeFinish/Complete"),
            Requires<Engine::CanvasGroup>("Panel/Achievements/ChallengeFinish/Completed")};
}

void UICampaignRaceAchievedMenu::Awake() {
    LookUp();
}

void UICampaignRaceAchievedMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
    // The container is searched for again as long as it has not been found, since Page and the
    // whole sequence depend on it.
    if (!achievements) {
        if (Engine::GameObject* pages = ScreenChildren::Find(*gameObject, AchievementsPath))
            achievements = pages->GetComponent<GameUI>();
    }
}

Engine::GameObject* UICampaignRaceAchievedMenu::Page(const char* name) const {
    const GameUI* pages = achievements.Get();
    return pages != nullptr ? pages->GetMenu(name) : nullptr;
}

std::string UICampaignRaceAchievedMenu::CurrentPage() const {
    return AchievementPages::Current(achievements.Get());
}

// --- The sequence -----------------------------------------------------------------------

void UICampaignRaceAchievedMenu::OnShowMenuCampaignRaceAchieved() {
    LookUp();
    // Taken before any page is shown, because the page handlers return at once when there is no
    // session. Without a World it is null and the sequence stays empty.
    session = world ? world->snapshotSession : nullptr;
    menus.clear();
    if (session && achievements) {
        const auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
        // A race that is not of the stage type has no classification leaders to show, so that page
        // is left out of the sequence below. Other kinds of session keep it in the list, and the
        // page then skips itself.
        const bool oneDay = session->type == Kelm::SessionType::Racing && racing && racing->race &&
                            racing->race->type != Kelm::RaceTypes::Stage;
        // The pages keep the order of the container's own menus, which is therefore the order the
        // player steps through.
        for (const std::string& page : achievements->menus) {
            if (!(oneDay && page == ClassificationsPage))
                menus.push_back(page);
        }
    }
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Team> team = campaign != nullptr ? campaign->team() : nullptr;
    ScreenChildren::SetText(*gameObject, "Panel/Title", team ? team->name : std::string());
    ScreenChildren::SetText(*gameObject, "Panel/Subtitle",
                            session ? session->FullName() : std::string());
    ShowPage(SeasonPointsPage);
}

void UICampaignRaceAchievedMenu::ShowPage(const std::string& page) {
    if (GameUI* pages = achievements.Get())
        pages->ShowMenu(page);
    // The buttons are set from whichever page is current after the change, so they also fit when a
    // page had nothing to show and has already moved on.
    UpdateButtons();
}

// A routine stopped here never reaches the line that sets its done flag, so a page left halfway
// through plays again from the start when it is next shown.
void UICampaignRaceAchievedMenu::StopPages() {
    StopRoutine(pageRoutine);
    pageRoutine = {};
}

void UICampaignRaceAchievedMenu::NextAchievement() {
    // The money page plays its counting sounds through this source, so they have to be silenced
    // when the player moves on before the count is over.
    if (auto source = gameObject->GetComponent<Engine::AudioSource>())
        source->Stop();
    // Pages that skip themselves come through here too, so when the last one has nothing to show,
    // the whole screen closes just as it does on a tap.
    const std::optional<std::string> next = AchievementPages::After(menus, CurrentPage());
    if (!next) {
        GameUI* start = startUI.Get();
        if (start == nullptr)
            return;
        start->HideMenuTap(MenuName);
        // The race result below is left to the player; when the player came here from it
        // (it is no longer showing) or it offers no way on, the career goes on.
        const Engine::GameObject* result = start->GetMenu("RaceResult");
        if (result == nullptr || !start->IsMenuShowing("RaceResult") ||
            !result->GetComponentInChildren<Engine::Button>())
            start->ShowMenu("DashboardCampaign");
        return;
    }
    if (GameUI* global = ui.Get())
        global->Click();
    ShowPage(*next);
}

void UICampaignRaceAchievedMenu::PrevAchievement() {
    if (menus.empty())
        return;
    if (GameUI* global = ui.Get())
        global->Click();
    ShowPage(AchievementPages::Before(menus, CurrentPage()));
}

void UICampaignRaceAchievedMenu::UpdateButtons() {
    // With no pages listed, the screen counts as being on its first page. Testing for that first
    // also keeps front() from being called on an empty list.
    AchievementPages::UpdateButtons(*gameObject, menus.empty() || CurrentPage() == menus.front());
}

void UICampaignRaceAchievedMenu::DisableButtons() {
    AchievementPages::DisableButtons(*gameObject, menus.empty() || CurrentPage() == menus.front());
}

void UICampaignRaceAchievedMenu::ReturnToCareerTap() {
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    // Leaves straight from any page, without passing through those still to come.
    start->HideMenuImmediate(MenuName);
    start->ShowMenuTap("DashboardCampaign");
}

// --- Season points ------------------------------------------------------------------------

int UICampaignRaceAchievedMenu::PointsShownAt(int start, int end, double elapsed) {
    // A total that stayed the same or fell is not counted; its final value shows at once.
    if (end <= start)
        return end;
    // The added 1 makes the first point appear immediately. Going from 10 to 13, elapsed 0 shows
    // 11 and two and a half steps show 13. A negative elapsed time is treated as 0.
    const double steps = std::floor(std::max(0.0, elapsed) / PointStepSeconds) + 1.0;
    // The limit is applied while the value is still a double, so even a very long elapsed time
    // cannot overflow the int.
    return static_cast<int>(std::min<double>(end, start + steps));
}

double UICampaignRaceAchievedMenu::PointsCountSeconds(int start, int end) {
    // Each point takes one step, so 10 to 13 lasts three steps. A total that does not rise takes
    // no time, and the counting loop ends before its first frame.
    return end > start ? (end - start) * PointStepSeconds : 0.0;
}

void UICampaignRaceAchievedMenu::OnShowMenuSeasonPoints() {
    // The page container shows its pages for this screen alone; without a finished session
    // there is nothing to present.
    if (!session)
        return;
    if (seasonPointsMenuDone)
        return;
    StopPages();
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Team> team = campaign != nullptr ? campaign->team() : nullptr;
    // Counting starts from the total in the team's start snapshot. If there is none, it starts
    // from the current total, which equals the end, so nothing is counted. A snapshot of 120 and a
    // team now at 135 count up 15 points.
    const int start = session && session->teamStartSnapshot
                          ? session->teamStartSnapshot->seasonPoints
                          : (team ? team->seasonPoints : 0);
    const int end = team ? team->seasonPoints : start;
    pageRoutine = StartRoutine(CountSeasonPoints(start, end));
}

Engine::Routine UICampaignRaceAchievedMenu::CountSeasonPoints(int start, int end) {
    Engine::GameObject* page = Page(SeasonPointsPage);
    if (page == nullptr)
        co_return;
    auto show = [page](int points) {
        ScreenChildren::SetText(*page, "Points", N0(points));
        if (Engine::GameObject* slider = ScreenChildren::Find(*page, "RankingSlider"))
            GameUI::UpdateRankingSlider(*slider, static_cast<float>(points));
    };
    show(start);
    // The old total stands still for a moment before it moves. The wait runs on real time, so it
    // does not depend on the game's time scale.
    co_await Engine::WaitForSecondsRealtime{AchievementPages::PauseSeconds};
    // Read after the pause, so the pause does not use up part of the count.
    const double began = Engine::Time::UnscaledTime();
    const double length = PointsCountSeconds(start, end);
    Engine::ParticleSystem* particles = AchievementPages::Particles(*page, "Particles");
    for (;;) {
        // The value follows from the time passed, not from the number of frames, so a slow frame
        // skips some points instead of making the count longer.
        const double elapsed = Engine::Time::UnscaledTime() - began;
        if (elapsed >= length)
            break;
        // Started inside the loop, so a total that does not rise shows no particles.
        if (particles != nullptr && !particles->IsPlaying())
            particles->Play();
        show(PointsShownAt(start, end, elapsed));
        co_await Engine::NextFrame{};
    }
    // The loop can end before the last point was drawn, so the exact final total is set here.
    show(end);
    if (particles != nullptr)
        particles->Stop();
    seasonPointsMenuDone = true;
}

// --- Prize --------------------------------------------------------------------------------

double UICampaignRaceAchievedMenu::PrizeCountSeconds(int prize) {
    // The length grows with the prize and is capped: 250 takes a quarter of the longest count,
    // while 1000 and anything above take all of it.
    return std::min(prize / 1000.0 * LongestPrizeCountSeconds,
                    static_cast<double>(LongestPrizeCountSeconds));
}

int UICampaignRaceAchievedMenu::BalanceShownAt(int start, int end, double elapsed,
                                               double duration) {
    return AchievementPages::ValueAt(start, end, elapsed, duration);
}

void UICampaignRaceAchievedMenu::OnShowMenuKredos() {
    if (!session)
        return;
    if (kredosMenuDone)
        return;
    StopPages();
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Team> team = campaign != nullptr ? campaign->team() : nullptr;
    // As with the season points, the snapshot gives the balance at the start and the team gives it
    // now. The difference between the two sets the length of the count.
    const int start = session && session->teamStartSnapshot ? session->teamStartSnapshot->kredos
                                                            : (team ? team->kredos : 0);
    const int end = team ? team->kredos : start;
    const Engine::Handle<UICampaignRaceAchievedMenu> self = SelfAs<UICampaignRaceAchievedMenu>();
    Engine::GameObject* page = Page(KredosPage);
    if (page == nullptr)
        return;
    // The first callback tells the routine whether the money page is still the current one; the
    // second marks the page as done. Both go through a handle, as the routine runs on after this
    // method has returned.
    pageRoutine = StartRoutine(AchievementPages::CountKredos(
        page->Self(), gameObject->GetComponent<Engine::AudioSource>(), coinLoopSfx, cashierSfx,
        start, end, PrizeCountSeconds(end - start),
        [self] {
            const UICampaignRaceAchievedMenu* screen = self.Get();
            return screen != nullptr && screen->CurrentPage() == KredosPage;
        },
        [self] {
            if (UICampaignRaceAchievedMenu* screen = self.Get())
                screen->kredosMenuDone = true;
        }));
}

// --- Best result --------------------------------------------------------------------------

int UICampaignRaceAchievedMenu::BestPlace(const std::vector<Kelm::SessionResult>& results,
                                          const std::string& teamId) {
    // An empty id has to stop here, or it would match the first result that carries no team.
    if (teamId.empty())
        return 0;
    // The list is read in finishing order, so the first match is the team's best: riders at
    // indexes 3 and 7 give place 4. A result of 0 means the team has no one in the list.
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].teamId == teamId)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

void UICampaignRaceAchievedMenu::RecordGoals(int place, int finishers) {
    Vendor* store = vendor.Get();
    // Goals count only in a field larger than GoalFieldSize and for a place in the first ten; a
    // field of exactly that size is not enough.
    if (store == nullptr || !store->myPlayerData || finishers <= GoalFieldSize || place > 10)
        return;
    Kelm::PlayerData& data = *store->myPlayerData;
    bool changed = false;
    auto mark = [&](const char* key) {
        // A key that is already present is left alone, so changed becomes true only for a goal
        // reached for the first time.
        if (!data.props.contains(key)) {
            data.Set(key, true);
            changed = true;
        }
    };
    // The goals build on each other: place 7 sets just this key, place 2 adds the next one, and a
    // win sets all three.
    mark("bgt10");
    if (place <= 3)
        mark("bgpo");
    if (place == 1)
        mark("bgwr");
    // Cleared for every place that qualifies, even when no key is new.
    if (World* run = world.Get())
        run->BeginnerGoalsShown = false;
    // Stored as soon as it is set, so a restart before the verdict keeps the goal.
    if (changed)
        store->SavePlayerData(true);
}

void UICampaignRaceAchievedMenu::OnShowMenuBestResult() {
    if (!session)
        return;
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    const int place =
        session && campaign != nullptr ? BestPlace(session->results, campaign->teamId) : 0;
    Engine::GameObject* page = Page(BestResultPage);
    // Place 0 covers both a missing campaign and a team without a result. The page is then passed
    // over.
    if (place == 0 || page == nullptr) {
        NextAchievement();
        return;
    }
    // This runs each time the page is shown, but keys already stored are not set again, so
    // repeated visits cause no further saving.
    RecordGoals(place, static_cast<int>(session->results.size()));
    // The place is at least 1 here, so the index is always within the results.
    const Kelm::SessionResult& best = session->results[place - 1];
    const std::shared_ptr<Kelm::Rider> rider = best.Rider();
    if (auto* flag = ScreenChildren::Get<Engine::Image>(*page, "Identity/Flag"); flag && rider)
        GameUI::UpdateFlag(*flag, rider->country());
    ScreenChildren::SetText(*page, "Identity/RiderName",
                            rider ? rider->FullNameNaturalCapped() : std::string());
    // The same limit of three that RecordGoals uses. The rider's flag and name move by 97 units
    // between the two layouts, of which only the podium one has a trophy.
    const bool podium = place <= 3;
    if (auto* identity = ScreenChildren::Get<Engine::RectTransform>(*page, "Identity"))
        identity->anchoredPosition =
            podium ? Engine::Vector2{0.0f, -223.0f} : Engine::Vector2{0.0f, -126.0f};
    AchievementPages::ShowPlace(*page, place);
}

// --- Classifications ----------------------------------------------------------------------

void UICampaignRaceAchievedMenu::OnShowMenuClassifications() {
    if (!session)
        return;
    // The cast gives null for a session that is not a race, and a one-day race has no stage, so in
    // both cases a null stage is passed on.
    const auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    const std::shared_ptr<Kelm::RaceStage> stage =
        racing && racing->race ? racing->race->Stage : nullptr;
    Engine::GameObject* page = Page(ClassificationsPage);
    // ShowStageLeaders fills the page and also reports whether there was anything to show; if not,
    // the sequence moves on.
    if (page == nullptr || !AchievementPages::ShowStageLeaders(*page, stage))
        NextAchievement();
}

// --- Challenge verdict --------------------------------------------------------------------

void UICampaignRaceAchievedMenu::OnShowMenuChallengeFinish() {
    if (!session)
        return;
    if (careerMenuDone)
        return;
    const auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    const std::shared_ptr<Kelm::Career::Challenge> challenge =
        racing && racing->race ? racing->race->Challenge : nullptr;
    Engine::GameObject* page = Page(ChallengePage);
    // A race outside the challenges has no verdict to give, so the page is passed over and the
    // campaign stays as it is.
    if (!challenge || page == nullptr) {
        Engine::Log::Info("NULL CHALLENGE");
        NextAchievement();
        return;
    }
    ScreenChildren::SetText(*page, "Title", Kelm::ToUpperText(challenge->name));
    const std::shared_ptr<Kelm::Career::Season> season = challenge->Season();
    ScreenChildren::SetText(*page, "Season",
                            "SEASON " + std::to_string(season ? season->Number : 0));
    std::vector<bool> achieved;
    // Worked out before the rows are built, because both the ticks in the rows and the overall
    // verdict use the same answers, matched by index.
    for (const Kelm::Career::Objective& objective : challenge->objectives)
        achieved.push_back(objective.GetIsAchieved(session->results));
    // A challenge without objectives counts as met, since all_of is true for an empty list.
    const bool all = std::all_of(achieved.begin(), achieved.end(), [](bool met) { return met; });
    std::vector<Engine::Handle<Engine::GameObject>> rows;
    if (auto* list = ScreenChildren::Get<UIList>(*page, "Objectives")) {
        list->Build<Kelm::Career::Objective>(
            challenge->objectives, [](const Kelm::Career::Objective&) {},
            [&](const Kelm::Career::Objective& objective, Engine::GameObject& row, int index) {
                const bool met = achieved[static_cast<std::size_t>(index)];
                ScreenChildren::SetText(row, "Text", objective.Label());
                if (auto* tick = ScreenChildren::Get<Engine::Image>(row, "Tick"))
                    tick->SetEnabled(met);
                if (auto* cross = ScreenChildren::Get<Engine::Image>(row, "Cross"))
                    cross->SetEnabled(!met);
                // Rows start invisible, with tick or cross already set, and RevealObjectives
                // brings them in one by one.
                if (auto group = row.GetComponent<Engine::CanvasGroup>())
                    group->alpha = 0.0f;
                rows.push_back(row.Self());
            });
    }
    StopPages();
    // The judging happens once per session: a page shown again, or shown by a start interface
    // loaded anew, shows the same verdict and advances nothing.
    Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    // The flag belongs to the session and not to this screen, and it is set whether the objectives
    // were met or not. A failed challenge is therefore judged just once as well.
    if (!session->careerVerdictGiven) {
        session->careerVerdictGiven = true;
        if (all && campaign != nullptr)
            campaign->AdvanceChallenge();
    }
    // Read after the challenge has been advanced, because that step may be the one that completes
    // the season.
    const bool complete = campaign != nullptr && campaign->seasonComplete;
    // Exactly one of the first three groups shows: a completed season hides both others, and
    // otherwise the objectives decide between going on and trying again.
    AchievementPages::SetGroup(*page, "Continue", all && !complete);
    AchievementPages::SetGroup(*page, "Retry", !all && !complete);
    AchievementPages::SetGroup(*page, "Complete", complete);
    // Hidden until the last row has been revealed, so the stamp does not give the outcome away
    // early.
    AchievementPages::SetGroup(*page, "Completed", false);
    pageRoutine = StartRoutine(RevealObjectives(std::move(rows), all));
}

// The rows are taken by value because the routine outlives the call that starts it.
Engine::Routine UICampaignRaceAchievedMenu::RevealObjectives(
    std::vector<Engine::Handle<Engine::GameObject>> rows, bool allAchieved) {
    for (const Engine::Handle<Engine::GameObject>& row : rows) {
        // A row that has since been destroyed is skipped, but its waiting time still passes. Three
        // rows therefore take three waits before the end is reached.
        if (row) {
            if (auto group = row->GetComponent<Engine::CanvasGroup>())
                group->alpha = 1.0f;
            if (auto animation = row->GetComponent<Engine::Animation>())
                animation->Play("Reveal");
        }
        co_await Engine::WaitForSecondsRealtime{RowRevealSeconds};
    }
    if (allAchieved) {
        // The page is fetched again after the waits, as it may no longer be there by now.
        if (Engine::GameObject* page = Page(ChallengePage))
            AchievementPages::SetGroup(*page, "Completed", true);
    }
    // From now on showing the page again changes nothing. If the routine was stopped earlier, the
    // rows are rebuilt and revealed once more, while the session's own flag keeps the campaign
    // from advancing twice.
    careerMenuDone = true;
}

TAVRIN_REGISTER_COMPONENT(UICampaignRaceAchievedMenu);
TAVRIN_SCREEN_CONTRACT(UICampaignRaceAchievedMenu);
