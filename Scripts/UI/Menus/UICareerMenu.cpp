/*
 * Shows the career's current challenge with its race, and leads from there into the race. Showing
 * the screen stores the campaign, challenge and race in members, and Build and SetPicture use them
 * without checking, so they may run only after OnShowMenuCareer has found both a challenge and a
 * race. The start button works on the race stored by that showing: it passes it to the racing
 * menu, or offers the team editor when the team has no riders. The back button returns to the
 * campaign dashboard, which is also where a showing with nothing to present ends up.
 */
#include "Scripts/UI/Menus/UICareerMenu.h"

#include <set>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TextDialogue.h"
#include "Scripts/UI/UIBoxRatingMenu.h"
#include "Scripts/UI/UIService.h"
#include "engine/Services/NumberFormat.h"

namespace {

// Labels the screen contract demands. Build spells their paths out again when it writes them, so a
// renamed label has to change in both places.
const char* const Texts[] = {"Panel/Season",
                             "Panel/Label",
                             "Panel/LeftBox/Name",
                             "Panel/LeftBox/Description",
                             "Panel/RightBox/Race",
                             "Panel/RightBox/Format",
                             "Panel/RightBox/Distance",
                             "Panel/RightBox/Elevation",
                             "Panel/RightBox/Objectives",
                             "Panel/LeftBox/Rivals/Label",
                             "Panel/LeftBox/Reward/Label",
                             "Panel/LeftBox/Points/Label",
                             "Panel/LeftBox/Ranking/Label"};

// Finds the component on a named child of the start screen. The result is null when the start
// screen, the child or the component is missing, so callers have to test it.
template <typename T>
T* ScreenOf(GameUI* start, const char* child) {
    if (start == nullptr)
        return nullptr;
    Engine::Transform* found = start->transform->Find(child);
    return found != nullptr ? found->gameObject->GetComponent<T>().Get() : nullptr;
}

}  // namespace

void UICareerMenu::Reflect(Engine::TypeBuilder<UICareerMenu>& t) {
    t.Message("OnShowMenuCareer", &UICareerMenu::OnShowMenuCareer)
        .Message("StartRaceTap", &UICareerMenu::StartRaceTap)
        .Message("BackTap", &UICareerMenu::BackTap);
}

// Beyond the plain labels, this lists the objects that Build and SetPicture fetch by component
// type.
std::vector<ScreenPath> UICareerMenu::RequiredPaths(const UICareerMenu&) {
    std::vector<ScreenPath> paths;
    for (const char* text : Texts)
        paths.push_back(Requires<Engine::Text>(text));
    paths.push_back(Requires<TextDialogue>(DescriptionPath));
    paths.push_back(Requires<UIBoxRatingMenu>("Panel/RightBox/Rating"));
    paths.push_back(Requires<ElevationProfileGraph>(ElevationGraphPath));
    paths.push_back(Requires<Engine::RawImage>(ImagePath));
    paths.push_back(Requires<Engine::Button>("Panel/ButtonStart"));
    return paths;
}

void UICareerMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
}

void UICareerMenu::OnShowMenuCareer() {
    LookUp();
    const Vendor* store = vendor.Get();
    myPlayerData = store != nullptr ? store->myPlayerData : nullptr;
    campaign = Kelm::Campaign::Instance();
    challenge = campaign != nullptr ? campaign->CurrentChallenge() : nullptr;
    // Cleared first so that a showing that fails leaves no race from an earlier one; StartRaceTap
    // then does nothing.
    race = nullptr;
    if (challenge != nullptr) {
        // The update runs before the race is read, so the screen presents the race the challenge
        // has afterwards.
        challenge->UpdateChallenge();
        race = challenge->Race();
    }
    // No challenge (the season is complete, the indexes name nothing) or one whose stored
    // race is gone: nothing to present.
    if (challenge == nullptr || !race) {
        if (GameUI* global = ui.Get())
            global->Notice(NotFoundNotice);
        if (GameUI* start = startUI.Get())
            start->ShowMenuImmediate("DashboardCampaign");
        return;
    }
    Build();
}

// Puts one bulleted line per objective, each ending in a line break, the last included. No
// objectives give an empty text.
std::string UICareerMenu::ObjectivesText(const Kelm::Career::Challenge& challenge) {
    std::string text;
    for (const Kelm::Career::Objective& objective : challenge.objectives)
        text += "\u2022 " + objective.Label() + "\n";
    return text;
}

// Counts distinct team ids among the entrants. Riders without a team share the empty id and so add
// one team between them: three riders of one team, two of another and one without a team read "3
// Teams" and "6 Riders".
std::string UICareerMenu::RivalsText(const Kelm::Race& race) {
    const std::vector<std::shared_ptr<Kelm::Rider>> entrants = race.Entrants();
    std::set<std::string> teams;
    for (const auto& rider : entrants) {
        const auto team = rider->team();
        teams.insert(team ? team->id : std::string());
    }
    return std::to_string(teams.size()) + " Teams\n" + std::to_string(entrants.size()) + " Riders";
}

// Rounds to tens before formatting, so a pool of 1234 with the unit "PTS" reads "1,230 PTS".
std::string UICareerMenu::PoolText(int pool, const char* unit) {
    return Engine::NumberFormat::Format(Kelm::Math::RoundToNearest(pool, 10), "N0") + " " + unit;
}

// Writes the whole screen from the stored challenge and race. Season, route and map may be missing
// and have fallbacks; campaign, challenge and race may not.
void UICareerMenu::Build() {
    const Engine::GameObject& root = *gameObject;
    const std::shared_ptr<Kelm::Career::Season> season = challenge->Season();
    ScreenChildren::SetText(root, "Panel/Season",
                            "Season " + std::to_string(season ? season->Number : 0));
    ScreenChildren::SetText(
        root, "Panel/Label",
        Engine::NumberFormat::Format(campaign->SeasonProgress(), "0") + "% Complete");

    ScreenChildren::SetText(root, "Panel/LeftBox/Name", challenge->name);
    ScreenChildren::SetText(root, DescriptionPath, challenge->description);
    // The text was already set above, so the description is there even without a typewriter. The
    // typewriter needs its startText before Initiate is called.
    if (auto* typewriter = ScreenChildren::Get<TextDialogue>(root, DescriptionPath)) {
        typewriter->startText = challenge->description;
        typewriter->Initiate();
    }
    const std::shared_ptr<Kelm::Route> route = race->route();
    const std::shared_ptr<Kelm::Map> map = race->map();
    // The comma is written even if the route or the map is missing, so a race without a map reads
    // as the route name followed by ", ".
    ScreenChildren::SetText(
        root, "Panel/RightBox/Race",
        (route ? route->name : std::string()) + ", " + (map ? map->name : std::string()));
    ScreenChildren::SetText(root, "Panel/RightBox/Format", Vendor::GetRaceFormatName(race->format));
    if (auto* rating = ScreenChildren::Get<UIBoxRatingMenu>(root, "Panel/RightBox/Rating"))
        rating->rating = challenge->Difficulty();
    ScreenChildren::SetText(root, "Panel/RightBox/Distance",
                            Engine::NumberFormat::Format(race->LengthKm(), "0.0") + " km");
    ScreenChildren::SetText(root, "Panel/RightBox/Elevation",
                            Engine::NumberFormat::Format(race->ElevationM(), "N0") + " m");
    // Without a route the graph is given an empty handle, so the call is made in either case.
    if (auto* graph = ScreenChildren::Get<ElevationProfileGraph>(root, ElevationGraphPath))
        graph->SetSpline(route ? route->Spline() : Engine::Handle<GameSpline>(), true, false);

    ScreenChildren::SetText(root, "Panel/RightBox/Objectives", ObjectivesText(*challenge));
    ScreenChildren::SetText(root, "Panel/LeftBox/Rivals/Label", RivalsText(*race));
    // The escape is the euro sign, placed after the amount like the other units.
    ScreenChildren::SetText(root, "Panel/LeftBox/Reward/Label",
                            PoolText(race->PrizePool(), "\u20ac"));
    ScreenChildren::SetText(root, "Panel/LeftBox/Points/Label",
                            PoolText(race->PointsPool(), "PTS"));
    ScreenChildren::SetText(root, "Panel/LeftBox/Ranking/Label",
                            Vendor::GetRankingName(race->ranking));
    SetPicture();
}

// Tries the most specific picture first: the challenge's name, then its race id, then the picture
// of its map, where a map called "Coast" would be looked up as "Map_Coast" among the UI assets.
void UICareerMenu::SetPicture() {
    Vendor* store = vendor.Get();
    auto* image = ScreenChildren::Get<Engine::RawImage>(*gameObject, ImagePath);
    if (store == nullptr || image == nullptr)
        return;
    std::shared_ptr<TextureAsset> picture =
        store->GetAndPool<TextureAsset>(challenge->name, "Challenges", true);
    // An empty race id is skipped, since it names no picture to look for.
    if (!picture && !challenge->raceId.empty())
        picture = store->GetAndPool<TextureAsset>(challenge->raceId, "Challenges", true);
    if (!picture)
        picture = store->GetAndPool<TextureAsset>("Map_" + challenge->map, "UI", true);
    // Without any picture the image keeps the one it has.
    if (picture && picture->texture)
        image->texture = picture->texture;
}

// Uses the race stored by the last showing but reads the campaign afresh, so the team and its
// riders are those at the moment of the tap. Without a race, start screen or team the tap does
// nothing.
void UICareerMenu::StartRaceTap() {
    LookUp();
    GameUI* global = ui.Get();
    GameUI* start = startUI.Get();
    if (!race || start == nullptr)
        return;
    const Kelm::Campaign* career = Kelm::Campaign::Instance();
    const std::shared_ptr<Kelm::Team> team = career != nullptr ? career->team() : nullptr;
    if (!team)
        return;
    // A team without riders never gets to the racing menu from here: the player is asked first,
    // and confirming opens the team editor.
    if (team->Riders().empty()) {
        if (global == nullptr)
            return;
        // The answer may come after this method has returned, so the callback holds handles and
        // tests them again instead of keeping raw pointers. The captured shared pointer keeps the
        // team alive until then.
        const Engine::Handle<GameUI> globalHandle = global->SelfAs<GameUI>();
        const Engine::Handle<GameUI> startHandle = start->SelfAs<GameUI>();
        global->Confirm(NoRidersQuestion, [globalHandle, startHandle, team] {
            if (GameUI* g = globalHandle.Get())
                g->Click();
            if (auto* editor = ScreenOf<UITeamMenu>(startHandle.Get(), "Team"))
                editor->ShowTeam(team, MenuName, false);
        });
        return;
    }
    UIRacingMenu* racing = ScreenOf<UIRacingMenu>(start, "Racing");
    if (racing == nullptr)
        return;
    // The race has to be shown first, because the check that follows asks the racing menu about
    // its own race and start list. The entry menu opens on top of that only if the start list can
    // still be altered.
    racing->ShowRaceTap(*race, MenuName, "Entrants");
    if (racing->CanAlterStartList() && racing->race)
        Kelm::UIService::ShowEnterRaceMenu(racing->race);
}

// Looks the links up again before using them; without a start screen the tap has no effect.
void UICareerMenu::BackTap() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap("DashboardCampaign");
}

TAVRIN_REGISTER_COMPONENT(UICareerMenu);
TAVRIN_SCREEN_CONTRACT(UICareerMenu);
