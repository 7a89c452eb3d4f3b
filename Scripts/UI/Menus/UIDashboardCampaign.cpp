/*
 * Fills the campaign dashboard from the player's data and raises the prompts that are due. Showing
 * the menu runs the path in a fixed order: prompts, team summary, finances, career box, and last
 * the beginner goals routine, which pays rewards over several waits. Without a team the right-hand
 * panels are hidden and the rest is skipped. Most rules and texts are worked out by small
 * functions that only read the team or campaign, while PayGoal and NextSeasonTap change the
 * career. Handles are tested again after waits, because the interface or the data may have gone in
 * the meantime.
 */
#include "Scripts/UI/Menus/UIDashboardCampaign.h"

#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Progress.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Finances.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UICalendar.h"
#include "Scripts/UI/Menus/UIMyTeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/World/World.h"
#include "engine/Animation/Animation.h"
#include "engine/Core/Log.h"
#include "engine/Core/Singleton.h"
#include "engine/Services/NumberFormat.h"

namespace {

const Engine::Color White{1.0f, 1.0f, 1.0f, 1.0f};
const Engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};

// Whole number with grouped thousands: 12350 becomes "12,350".
std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

}  // namespace

void UIDashboardCampaign::Reflect(Engine::TypeBuilder<UIDashboardCampaign>& t) {
    t.Message("OnShowMenuDashboardCampaign", &UIDashboardCampaign::OnShowMenuDashboardCampaign)
        .Message("ShowCalendarTap", &UIDashboardCampaign::ShowCalendarTap)
        .Message("ShowCareerTap", &UIDashboardCampaign::ShowCareerTap)
        .Message("NextSeasonTap", &UIDashboardCampaign::NextSeasonTap)
        .Message("EditCampaignTeamTap", &UIDashboardCampaign::EditCampaignTeamTap)
        .Message("ShowFitnessFatigueTap", &UIDashboardCampaign::ShowFitnessFatigueTap);
}

std::vector<ScreenPath> UIDashboardCampaign::RequiredPaths(const UIDashboardCampaign&) {
    // Held as strings because two character pointers cannot be joined with +.
    const std::string summary = SummaryPath;
    const std::string career = CareerPath;
    const std::string finance = FinancePath;
    return {Requires<Engine::CanvasGroup>(RightPanelsPath),
            Requires<Engine::CanvasGroup>(FitnessButtonPath),
            Requires<Engine::Button>(FitnessButtonPath),
            ScreenPath{summary + "/JerseysMask"},
            Requires<Engine::Text>(finance + "/Spend"),
            Requires<Engine::Text>(finance + "/Earnings"),
            Requires<Engine::Text>(finance + "/Health"),
            Requires<Engine::Text>(summary + "/TeamName"),
            Requires<Engine::Text>(summary + "/Rank"),
            Requires<Engine::Text>(summary + "/RankingBox/RankingNo"),
            Requires<Engine::Text>(summary + "/SpBox/SeasonPoints"),
            Requires<Engine::Text>(summary + "/KredosBox/Kredos"),
            Requires<Engine::CanvasGroup>(career + "/Box"),
            Requires<Engine::CanvasGroup>(career + "/NextSeasonBox"),
            Requires<Engine::CanvasGroup>(career + "/FinishedBox"),
            Requires<Engine::Text>(career + "/Box/LaunchButton/Label"),
            Requires<Engine::Text>(career + "/Box/StepName"),
            Requires<Engine::Text>(career + "/Box/Season"),
            Requires<Engine::Text>(career + "/Progress"),
            Requires<Engine::Text>(career + "/NextSeasonBox/Label"),
            Requires<Engine::Text>(career + "/FinishedBox/Label")};
}

void UIDashboardCampaign::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIDashboardCampaign::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
}

// A path without a canvas group is ignored, so callers need not check for it.
void UIDashboardCampaign::ShowGroup(const std::string& path, bool shown) const {
    auto* group = ScreenChildren::Get<Engine::CanvasGroup>(*gameObject, path);
    if (group == nullptr)
        return;
    if (shown)
        GameUI::ShowCanvasGroup(*group, true);
    else
        GameUI::HideCanvasGroup(*group, true, 0.0f);
}

void UIDashboardCampaign::OnShowMenuDashboardCampaign() {
    LookUp();
    // The record covers one showing only, so it starts empty each time.
    raisedPrompts.clear();
    const Vendor* store = vendor.Get();
    if (store == nullptr || !store->myPlayerData)
        return;
    const Kelm::PlayerData& data = *store->myPlayerData;
    const std::shared_ptr<Kelm::Team> team = data.campaign.team();
    ShowGroup(RightPanelsPath, team != nullptr);
    if (!team)
        return;
    RaisePrompts(data, *team);
    FillSummary(*team);
    FillFinances(*team);
    FillCareerBox(data.campaign);
    // A showing while the panel of an earlier one still plays replaces it, so one panel
    // pays at a time.
    StopRoutine(goalsRoutine);
    goalsRoutine = StartRoutine(PlayBeginnerGoals());
}

// Multiplying kredos compares exactly. With a threshold of 10 and 2 kredos, 10 > 8 warns, whereas
// 10 / 4 would be cut to 2 and 2 > 2 would not. The product is taken in 64 bits because four times
// a large balance, such as 600,000,000, does not fit a 32-bit int.
bool UIDashboardCampaign::BankruptcyWarned(int kredos) {
    // threshold / 4 > kredos, without the rounding of an integer division.
    return static_cast<long long>(Vendor::BankruptcyThreshold) > 4LL * kredos;
}

// The limits differ at their edges: exactly 100000 kredos is not enough, while exactly 1000 season
// points is. A single existing sponsorship rules the prompt out.
bool UIDashboardCampaign::SponsorPromptDue(const Kelm::Team& team) {
    return team.sponsorships.empty() && (team.kredos > 100000 || team.seasonPoints >= 1000);
}

// Losses count as well as gains, since any change other than zero qualifies. A rider with both
// values changed counts once, and empty entries are skipped.
int UIDashboardCampaign::AffectedRiderCount(const Kelm::Team& team) {
    int count = 0;
    for (const std::shared_ptr<Kelm::Rider>& rider : team.Riders()) {
        if (rider && (rider->FitnessDelta != 0.0f || rider->FatigueDelta != 0.0f))
            ++count;
    }
    return count;
}

// The menu is recorded even when there is no start interface to show it.
void UIDashboardCampaign::ShowStartMenu(const char* menu) {
    raisedPrompts.emplace_back(menu);
    if (GameUI* start = startUI.Get())
        start->ShowMenu(menu);
}

// The checks are independent, so one showing can raise several prompts. Their order here is also
// the order in which they are recorded.
void UIDashboardCampaign::RaisePrompts(const Kelm::PlayerData& data, const Kelm::Team& team) {
    const Kelm::Campaign& campaign = data.campaign;
    if (BankruptcyWarned(team.kredos))
        ShowStartMenu(BankruptcyMenu);
    if (!shownSponsorAdvisor && SponsorPromptDue(team)) {
        // Set before the delay begins, so that showing the dashboard again during the wait does
        // not start a second advisor prompt.
        shownSponsorAdvisor = true;
        raisedPrompts.emplace_back(AdvisorMenu);
        StartRoutine(ShowAdvisorLater());
    }
    // Counted once and used twice: for the visibility of the fitness button and for the fitness
    // menu below.
    const int affected = AffectedRiderCount(team);
    ShowGroup(FitnessButtonPath, affected > 0);
    GameUI* start = startUI.Get();
    // The prompt is held back while its menu is already open, or when the stored marker equals the
    // current season's number counted from 1. With currentSeason at 0, a marker of 1 silences it.
    if (campaign.seasonComplete && start != nullptr && !start->IsMenuShowing(SeasonCompleteMenu) &&
        Kelm::Career::Progress::SeasonMarker(data) != campaign.currentSeason + 1)
        ShowStartMenu(SeasonCompleteMenu);
    if (ShowFFMenu) {
        // The request is used up even if no rider is affected, so it does not linger and open the
        // menu on a later showing.
        ShowFFMenu = false;
        if (affected > 0)
            ShowStartMenu(FitnessMenu);
    }
}

Engine::Routine UIDashboardCampaign::ShowAdvisorLater() {
    co_await Engine::WaitForSecondsRealtime{AdvisorDelaySeconds};
    // Looked up after the wait, because the start interface may have gone by then.
    if (GameUI* start = startUI.Get())
        start->ShowMenu(AdvisorMenu);
}

// Each goal is worth a quarter, so 3 achieved goals read "75% completed". The factor assumes four
// goals and has to change if their number does.
std::string UIDashboardCampaign::GoalsPercentText(int achieved) {
    return std::to_string(static_cast<int>(std::floor(achieved * 0.25 * 100.0))) + "% completed";
}

// Returns true only if the reward was paid by this call. Missing data, a reward already marked as
// paid or a missing team gives false and changes nothing.
bool UIDashboardCampaign::PayGoal(const char* rewardKey, int reward) {
    Vendor* store = vendor.Get();
    if (store == nullptr || !store->myPlayerData)
        return false;
    Kelm::PlayerData& data = *store->myPlayerData;
    // Read again now: another showing or a restart may have paid it since the panel began.
    if (Kelm::Career::Progress::IsSet(data, rewardKey))
        return false;
    const std::shared_ptr<Kelm::Team> team = data.campaign.team();
    if (!team)
        return false;
    // The mark is written before the money, so no failure in between pays twice.
    data.Set(rewardKey, true);
    store->SavePlayerData(true);
    team->TransactKredos(reward, Kelm::KredoTransactionReference::PrizeMoney);
    // The two saves cover different records: the player data holds the paid mark, the team holds
    // the kredos.
    store->SaveTeam(team, true);
    return true;
}

// Waits a second, opens the goals panel, then ticks off the achieved goals one by one and pays
// each. It ends at once if everything is achieved and paid, or if the panel was already shown in
// this world.
Engine::Routine UIDashboardCampaign::PlayBeginnerGoals() {
    const Vendor* store = vendor.Get();
    World* run = world.Get();
    if (store == nullptr || !store->myPlayerData || run == nullptr)
        co_return;
    {
        // The reference lives in a block of its own so that it is not used after the first wait,
        // when the player data may have been replaced.
        const Kelm::PlayerData& data = *store->myPlayerData;
        if (Kelm::Career::Progress::AllAchievedAndPaid(data) || run->BeginnerGoalsShown)
            co_return;
    }
    co_await Engine::WaitForSecondsRealtime{1.0f};
    GameUI* start = startUI.Get();
    Engine::GameObject* panel = start != nullptr ? start->GetMenu(GoalsMenu) : nullptr;
    if (panel == nullptr || !vendor || !vendor->myPlayerData || !world)
        co_return;
    const std::string goals = "Panel/Goals/";
    // All ticks are cleared before the panel opens, so that none from an earlier showing are
    // visible at first.
    for (const Kelm::Career::Progress::Goal& goal : Kelm::Career::Progress::Goals) {
        if (auto* tick = ScreenChildren::Get<Engine::CanvasGroup>(*panel, goals + goal.tickPath))
            tick->alpha = 0.0f;
    }
    start->ShowMenu(GoalsMenu);
    // Set only once the panel is really open: a routine stopped during the first second leaves it
    // unset, and the next showing tries again.
    world->BeginnerGoalsShown = true;
    co_await Engine::WaitForSecondsRealtime{0.25f};
    if (!vendor || !vendor->myPlayerData)
        co_return;
    ScreenChildren::SetText(
        *panel, "Panel/Percent",
        GoalsPercentText(Kelm::Career::Progress::AchievedCount(*vendor->myPlayerData)));
    // Goals not yet achieved are passed over without a wait. With two achieved, their ticks appear
    // about 0.25 and 0.5 seconds after the percentage.
    for (const Kelm::Career::Progress::Goal& goal : Kelm::Career::Progress::Goals) {
        if (!vendor || !vendor->myPlayerData ||
            !Kelm::Career::Progress::IsSet(*vendor->myPlayerData, goal.achievedKey))
            continue;
        co_await Engine::WaitForSecondsRealtime{0.25f};
        if (Engine::GameObject* tick = ScreenChildren::Find(*panel, goals + goal.tickPath)) {
            if (auto group = tick->GetComponent<Engine::CanvasGroup>())
                group->alpha = 1.0f;
            if (auto animation = tick->GetComponent<Engine::Animation>())
                animation->Play("TickAchieve");
        }
        // Stands outside the tick's check, so a missing tick does not cost the player the reward.
        // A goal paid earlier still gets its tick, and PayGoal turns the second payment down.
        PayGoal(goal.rewardKey, goal.reward);
    }
}

// A team without season points has no place yet and reads "#-"; from 1 point on it reads, for
// example, "#12".
std::string UIDashboardCampaign::RankingText(const Kelm::Team& team) {
    return team.seasonPoints < 1 ? std::string("#-")
                                 : "#" + std::to_string(team.SeasonRankingPos());
}

void UIDashboardCampaign::FillSummary(const Kelm::Team& team) const {
    const std::string summary = SummaryPath;
    ScreenChildren::SetText(*gameObject, summary + "/TeamName", team.name);
    ScreenChildren::SetText(*gameObject, summary + "/Rank", Vendor::GetRankingName(team.Ranking()));
    ScreenChildren::SetText(*gameObject, summary + "/RankingBox/RankingNo", RankingText(team));
    ScreenChildren::SetText(*gameObject, summary + "/SpBox/SeasonPoints", N0(team.seasonPoints));
    ScreenChildren::SetText(*gameObject, summary + "/KredosBox/Kredos", N0(team.kredos));
    // The colour is written in both cases, so the text returns to white once a debt is cleared.
    ScreenChildren::SetTextColor(*gameObject, summary + "/KredosBox/Kredos",
                                 team.kredos < 0 ? Red : White);
}

void UIDashboardCampaign::FillFinances(const Kelm::Team& team) const {
    const std::string finance = FinancePath;
    const float health = Kelm::Finances::GetTeamHealth(team);
    Engine::Log::Info("My team health: {}", health);
    // The annual spend is divided by 12 to show a monthly figure.
    ScreenChildren::SetText(*gameObject, finance + "/Spend",
                            N0(Kelm::Finances::GetTotalAnnualSpend(team) / 12));
    const double now = Vendor::Timestamp();
    // Earnings are summed over a window that ends now and reaches back EarningsWindowSeconds.
    ScreenChildren::SetText(
        *gameObject, finance + "/Earnings",
        N0(Kelm::Finances::GetIncreaseWithin(team.transactions, now - EarningsWindowSeconds,
                                             Kelm::KredoTransactionReference::None)));
    ScreenChildren::SetText(*gameObject, finance + "/Health", Vendor::GetTeamHealthLabel(health));
    // The health value picks the point on the gradient; without the curves the label keeps its
    // present colour.
    if (const Kelm::Curves* curves = Kelm::Curves::Instance())
        ScreenChildren::SetTextColor(*gameObject, finance + "/Health",
                                     curves->greenRedGradient.Evaluate(health));
    if (Engine::GameObject* mask =
            ScreenChildren::Find(*gameObject, std::string(SummaryPath) + "/JerseysMask"))
        GameUI::DecorateClothingMask(*mask, &team);
}

// Works out the texts without touching the screen. Season and challenge indexes count from 0, so
// index 0 reads "Season 1" and, with no challenge passed yet, "Begin".
UIDashboardCampaign::CareerBox UIDashboardCampaign::CareerBoxTexts(const Kelm::Campaign& campaign) {
    CareerBox box;
    box.launch = campaign.currentChallenge != 0 ? "Continue" : "Begin";
    const Kelm::Career::Challenge* challenge = campaign.CurrentChallenge();
    box.step = challenge != nullptr ? challenge->name : "?";
    box.season = "Season " + std::to_string(campaign.currentSeason + 1);
    // A season index naming no season, or a season without challenges, reads 0%.
    const std::shared_ptr<Kelm::Career::Season> season = campaign.CurrentSeason();
    const int count = season ? static_cast<int>(season->challenges.size()) : 0;
    // The index of the current challenge is also the number already passed. At index 3 of 8, 37.5
    // is rounded down to "37%", so 100% appears only when the index reaches the count. The test on
    // count keeps an empty season from dividing by zero.
    const int percent =
        count > 0 ? static_cast<int>(std::floor(100.0 * campaign.currentChallenge / count)) : 0;
    box.progress = std::to_string(percent) + "%";
    return box;
}

// Leaves one of three boxes showing: the current challenge, the start of the next season, or the
// notice that all seasons are done. The groups not wanted are hidden each time, because an earlier
// showing may have left them visible.
void UIDashboardCampaign::FillCareerBox(const Kelm::Campaign& campaign) const {
    const std::string career = CareerPath;
    ShowGroup(career + "/FinishedBox", false);
    if (campaign.seasonComplete) {
        const Vendor* store = vendor.Get();
        const int seasons = store != nullptr ? static_cast<int>(store->careerSeasons.size()) : 0;
        ShowGroup(career + "/Box", false);
        // With two seasons, completing index 0 gives 1 < 2 and offers the next one; completing
        // index 1 gives 2 < 2 and shows the finished box. Without a store the count is 0, which
        // also ends there.
        if (campaign.currentSeason + 1 < seasons) {
            ShowGroup(career + "/NextSeasonBox", true);
            const std::shared_ptr<Kelm::Career::Season> season = campaign.CurrentSeason();
            // The season's own number is preferred, with the index plus one as the fallback. The
            // label then adds one: finishing season 1 reads "Start Season 2".
            const int number = season ? season->Number : campaign.currentSeason + 1;
            ScreenChildren::SetText(*gameObject, career + "/NextSeasonBox/Label",
                                    "Start Season " + std::to_string(number + 1));
        } else {
            ShowGroup(career + "/NextSeasonBox", false);
            ShowGroup(career + "/FinishedBox", true);
            ScreenChildren::SetText(*gameObject, career + "/FinishedBox/Label",
                                    "All Caught Up\nSeason " +
                                        std::to_string(campaign.currentSeason + 1) + " complete!");
        }
    } else {
        ShowGroup(career + "/NextSeasonBox", false);
        ShowGroup(career + "/Box", true);
    }
    // Written in every state, since the progress text lies outside the box and stays in use when
    // the box is hidden.
    const CareerBox box = CareerBoxTexts(campaign);
    ScreenChildren::SetText(*gameObject, career + "/Box/LaunchButton/Label", box.launch);
    ScreenChildren::SetText(*gameObject, career + "/Box/StepName", box.step);
    ScreenChildren::SetText(*gameObject, career + "/Box/Season", box.season);
    ScreenChildren::SetText(*gameObject, career + "/Progress", box.progress);
}

void UIDashboardCampaign::ShowCalendarTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    GameUI* start = startUI.Get();
    Engine::Transform* calendar = start != nullptr ? start->transform->Find("Calendar") : nullptr;
    if (calendar == nullptr)
        return;
    // The calendar is opened through its own screen, which is given the present date to start
    // from.
    if (auto screen = calendar->gameObject->GetComponent<UICalendar>())
        screen->ShowCalendar(Engine::DateTime::Now());
}

void UIDashboardCampaign::ShowCareerTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(CareerMenu);
}

void UIDashboardCampaign::NextSeasonTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    // The season moves on before the career menu is shown, so that the menu opens on the new
    // season's state.
    if (Kelm::Campaign* campaign = Kelm::Campaign::Instance())
        campaign->AdvanceSeason();
    if (GameUI* start = startUI.Get())
        start->ShowMenu(CareerMenu);
}

void UIDashboardCampaign::ShowFitnessFatigueTap() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap(FitnessMenu);
}

void UIDashboardCampaign::EditCampaignTeamTap() {
    LookUp();
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    // The page is shown first and then told to load the player's own team; if the page cannot be
    // found, only the menu request is made.
    start->ShowMenuTap("MyTeam");
    if (Engine::Transform* page = start->transform->Find("MyTeam")) {
        if (auto myTeam = page->gameObject->GetComponent<UIMyTeamMenu>())
            myTeam->ShowMyTeam();
    }
}

TAVRIN_REGISTER_COMPONENT(UIDashboardCampaign);
TAVRIN_SCREEN_CONTRACT(UIDashboardCampaign);
