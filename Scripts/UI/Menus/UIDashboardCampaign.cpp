#include "Scripts/UI/Menus/UIDashboardCampaign.h"

#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UICalendar.h"
#include "Scripts/UI/Menus/UIMyTeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "engine/Core/Log.h"
#include "engine/Core/Singleton.h"
#include "engine/Services/NumberFormat.h"

namespace {

const Engine::Color White{1.0f, 1.0f, 1.0f, 1.0f};
const Engine::Color Red{1.0f, 0.0f, 0.0f, 1.0f};

std::string N0(double value) {
    return Engine::NumberFormat::Format(value, "N0");
}

}  // namespace

void UIDashboardCampaign::Reflect(Engine::TypeBuilder<UIDashboardCampaign>& t) {
    t.Message("OnShowMenuDashboardCampaign", &UIDashboardCampaign::OnShowMenuDashboardCampaign)
        .Message("ShowCalendarTap", &UIDashboardCampaign::ShowCalendarTap)
        .Message("ShowCareerTap", &UIDashboardCampaign::ShowCareerTap)
        .Message("NextSeasonTap", &UIDashboardCampaign::NextSeasonTap)
        .Message("EditCampaignTeamTap", &UIDashboardCampaign::EditCampaignTeamTap);
}

std::vector<ScreenPath> UIDashboardCampaign::RequiredPaths(const UIDashboardCampaign&) {
    const std::string summary = SummaryPath;
    const std::string career = CareerPath;
    return {Requires<Engine::CanvasGroup>(RightPanelsPath),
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
    const Vendor* store = vendor.Get();
    if (store == nullptr || !store->myPlayerData)
        return;
    const Kelm::Campaign& campaign = store->myPlayerData->campaign;
    const std::shared_ptr<Kelm::Team> team = campaign.team();
    ShowGroup(RightPanelsPath, team != nullptr);
    if (!team)
        return;
    FillSummary(*team);
    FillCareerBox(campaign);
}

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
    ScreenChildren::SetTextColor(*gameObject, summary + "/KredosBox/Kredos",
                                 team.kredos < 0 ? Red : White);
}

UIDashboardCampaign::CareerBox UIDashboardCampaign::CareerBoxTexts(const Kelm::Campaign& campaign) {
    CareerBox box;
    box.launch = campaign.currentChallenge != 0 ? "Continue" : "Begin";
    const Kelm::Career::Challenge* challenge = campaign.CurrentChallenge();
    box.step = challenge != nullptr ? challenge->name : "?";
    box.season = "Season " + std::to_string(campaign.currentSeason + 1);
    // A season index naming no season, or a season without challenges, reads 0%.
    const std::shared_ptr<Kelm::Career::Season> season = campaign.CurrentSeason();
    const int count = season ? static_cast<int>(season->challenges.size()) : 0;
    const int percent =
        count > 0 ? static_cast<int>(std::floor(100.0 * campaign.currentChallenge / count)) : 0;
    box.progress = std::to_string(percent) + "%";
    return box;
}

void UIDashboardCampaign::FillCareerBox(const Kelm::Campaign& campaign) const {
    const std::string career = CareerPath;
    ShowGroup(career + "/FinishedBox", false);
    if (campaign.seasonComplete) {
        const Vendor* store = vendor.Get();
        const int seasons = store != nullptr ? static_cast<int>(store->careerSeasons.size()) : 0;
        ShowGroup(career + "/Box", false);
        if (campaign.currentSeason + 1 < seasons) {
            ShowGroup(career + "/NextSeasonBox", true);
            const std::shared_ptr<Kelm::Career::Season> season = campaign.CurrentSeason();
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
    const CareerBox box = CareerBoxTexts(campaign);
    ScreenChildren::SetText(*gameObject, career + "/Box/LaunchButton/Label", box.launch);
    ScreenChildren::SetText(*gameObject, career + "/Box/StepName", box.step);
    ScreenChildren::SetText(*gameObject, career + "/Box/Season", box.season);
    ScreenChildren::SetText(*gameObject, career + "/Progress", box.progress);
}

void UIDashboardCampaign::NotYetBuilt(const char* what) {
    Engine::Log::Warning("The {} is not part of this build yet", what);
}

void UIDashboardCampaign::ShowCalendarTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    GameUI* start = startUI.Get();
    Engine::Transform* calendar = start != nullptr ? start->transform->Find("Calendar") : nullptr;
    if (calendar == nullptr)
        return;
    if (auto screen = calendar->gameObject->GetComponent<UICalendar>())
        screen->ShowCalendar(Engine::DateTime::Now());
}

void UIDashboardCampaign::ShowCareerTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (GameUI* start = startUI.Get())
        start->ShowMenu("Career");
}

void UIDashboardCampaign::NextSeasonTap() {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (Kelm::Campaign* campaign = Kelm::Campaign::Instance())
        campaign->AdvanceSeason();
    if (GameUI* start = startUI.Get())
        start->ShowMenu("Career");
}

void UIDashboardCampaign::EditCampaignTeamTap() {
    LookUp();
    GameUI* start = startUI.Get();
    if (start == nullptr)
        return;
    start->ShowMenuTap("MyTeam");
    if (Engine::Transform* page = start->transform->Find("MyTeam")) {
        if (auto myTeam = page->gameObject->GetComponent<UIMyTeamMenu>())
            myTeam->ShowMyTeam();
    }
}

TAVRIN_REGISTER_COMPONENT(UIDashboardCampaign);
