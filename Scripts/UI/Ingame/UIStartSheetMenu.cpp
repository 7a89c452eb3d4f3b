/*
 * Keeps a list of time trial starters that have not yet left, with a countdown on each row.
 * SessionStarted shows the panel, takes a snapshot from SheetOf, writes the progress text and
 * passes the entries to Build, which fills itemSimplexes. Update then refreshes those rows through
 * UpdateRow every frame. When UpdateRow sees that a listed rider or team has started it sets
 * shouldRebuild, and the next Update runs SessionStarted again from a fresh snapshot. Without a
 * current race, Update drops the rows and hides the panel.
 */
#include "Scripts/UI/Ingame/UIStartSheetMenu.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/StartPanelLookups.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIList.h"
#include "engine/Core/Singleton.h"

TAVRIN_REGISTER_COMPONENT(UIStartSheetMenu);
TAVRIN_SCREEN_CONTRACT(UIStartSheetMenu);

using StartPanelLookups::CurrentRace;

namespace {

// A player without an AI counts as not started and so stays on the sheet.
bool Started(const Player& player) {
    const RiderAI* ai = player.riderAI.Get();
    return ai != nullptr && ai->StartedRiding();
}

bool HasStarted(const Kelm::SessionRacing& racing, const std::shared_ptr<Kelm::Team>& team) {
    return std::find(racing.teamsStartedTT.begin(), racing.teamsStartedTT.end(), team) !=
           racing.teamsStartedTT.end();
}

// A missing team gives an empty id, which is why UpdateRow checks that the career team id is not
// empty before comparing: otherwise riders without a team would match a player without a career
// team.
std::string TeamIdOf(const Kelm::Team* team) {
    return team ? team->id : std::string();
}

}  // namespace

void UIStartSheetMenu::Reflect(Engine::TypeBuilder<UIStartSheetMenu>& t) {
    t.Field("friendlyColor", &UIStartSheetMenu::friendlyColor)
        .Field("activeColor", &UIStartSheetMenu::activeColor)
        .Message("SessionStarted", &UIStartSheetMenu::SessionStarted);
}

std::vector<ScreenPath> UIStartSheetMenu::RequiredPaths(const UIStartSheetMenu&) {
    return {Requires<Engine::CanvasGroup>(""), Requires<UIList>(StartListPath),
            Requires<Engine::Text>(ProgressPath)};
}

void UIStartSheetMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIStartSheetMenu::OnDestroy() {
    // Another copy of the screen may hold the registration, so it is cleared only by the object it
    // points to.
    if (instance.Get() == this)
        instance = {};
}

void UIStartSheetMenu::Start() {
    LookUp();
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}

void UIStartSheetMenu::LookUp() {
    if (!canvasGroup)
        canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!uiList) {
        if (Engine::Transform* list = transform->Find(StartListPath))
            uiList = list->gameObject->GetComponent<UIList>();
    }
}

void UIStartSheetMenu::Update() {
    const std::shared_ptr<Kelm::SessionRacing> racing = CurrentRace();
    if (!racing) {
        const Engine::CanvasGroup* group = canvasGroup.Get();
        // The panel is hidden once, while it is still visible or rows remain, rather than on every
        // frame without a race.
        if ((group != nullptr && group->alpha > 0.0f) || !itemSimplexes.empty()) {
            Forget();
            HideSheet();
        }
        return;
    }
    // The rebuild waits for this point because UpdateRow sets the flag from inside the loop below,
    // and Build clears the very vector that loop walks. The flag is reset first, so that a start
    // noticed during the rebuild asks for another one.
    if (shouldRebuild) {
        shouldRebuild = false;
        SessionStarted();
        return;
    }
    for (ItemSimplex& row : itemSimplexes)
        UpdateRow(row, *racing);
}

std::optional<UIStartSheetMenu::Sheet> UIStartSheetMenu::SheetOf(
    const Kelm::SessionRacing& racing) {
    Sheet sheet;
    switch (racing.Format()) {
        case Kelm::RaceFormat::IndividualTimeTrial: {
            // The start order runs from the back of the list; a copy, as rows may go meanwhile.
            const Kelm::Session::PlayerList players = racing.players;
            for (auto it = players.rbegin(); it != players.rend(); ++it) {
                const Player* player = it->Get();
                if (player == nullptr || !player->rider || Started(*player))
                    continue;
                auto item = std::make_shared<Kelm::TTStartPlayer>();
                // UpdateRow casts the entry by this value, so it must agree with the class created
                // above.
                item->type = Kelm::TTStartType::Player;
                item->name = player->rider->FullNameNaturalCapped();
                item->country = player->rider->country();
                item->raceNumber = player->RaceNumber();
                // The entry keeps a handle to the game object, not to the Player component;
                // UpdateRow fetches the component again and copes with an object that is gone.
                item->player = player->gameObject->Self();
                sheet.entries.push_back(std::move(item));
            }
            sheet.total = racing.playersTotal;
            return sheet;
        }
        case Kelm::RaceFormat::TeamTimeTrial: {
            const std::vector<std::shared_ptr<Kelm::Team>> teams = racing.TeamsSorted();
            for (std::size_t i = 0; i < teams.size(); ++i) {
                const std::shared_ptr<Kelm::Team>& team = teams[i];
                if (!team || HasStarted(racing, team))
                    continue;
                auto item = std::make_shared<Kelm::TTStartTeam>();
                item->type = Kelm::TTStartType::Team;
                item->name = team->name;
                item->country = team->country();
                // The number comes from the place in the full sorted list, before started teams
                // are skipped, so it does not shift as teams leave: the team at index 4 stays
                // number 5 after the first four have gone.
                item->raceNumber = static_cast<int>(i) + 1;
                item->team = team;
                sheet.entries.push_back(std::move(item));
            }
            sheet.total = racing.teamsTotal;
            return sheet;
        }
        default:
            return std::nullopt;
    }
}

void UIStartSheetMenu::SessionStarted() {
    // Repeated here so that the message also works if it arrives before Start; handles already
    // found are kept.
    LookUp();
    const std::shared_ptr<Kelm::SessionRacing> racing = CurrentRace();
    if (!racing || racing->discipline != Kelm::Discipline::TimeTrial) {
        Forget();
        HideSheet();
        return;
    }
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::ShowCanvasGroup(*group, true);
    const std::optional<Sheet> sheet = SheetOf(*racing);
    if (!sheet)
        return;
    // Nobody is left to start, so the sheet closes instead of showing an empty list.
    if (sheet->entries.empty()) {
        Forget();
        HideSheet();
        return;
    }
    ScreenChildren::SetText(*gameObject, ProgressPath, ProgressText(*sheet));
    Build(sheet->entries);
}

std::string UIStartSheetMenu::ProgressText(const Sheet& sheet) {
    // Starters are counted by what is missing from the list: a total of 30 with 18 entries left
    // gives 12 started.
    const int started = sheet.total - static_cast<int>(sheet.entries.size());
    return std::to_string(started) + "/" + std::to_string(sheet.total);
}

Engine::Color UIStartSheetMenu::RowBackground(int position, float templateAlpha) {
    const bool even = position % 2 == 0;
    const float grey = (even ? 35.0f : 55.0f) / 255.0f;
    // Even positions are darker and more transparent than odd ones. With a template alpha of 1,
    // position 0 gets grey 35/255 and alpha floor(178.5)/255 = 178/255, while position 1 gets grey
    // 55/255 and alpha 1. Rounding down keeps the alpha on a whole 8-bit step.
    const float alpha = std::floor(templateAlpha * (even ? 0.7f : 1.0f) * 255.0f) / 255.0f;
    return {grey, grey, grey, alpha};
}

std::string UIStartSheetMenu::CountdownText(double remaining) {
    // Negative values are clamped first, so an overdue start reads as plus zero and does not count
    // upwards: 12 seconds left gives a minus and 12 seconds, 3 seconds late gives a plus and zero.
    const double left = std::max(0.0, remaining);
    return left > 0 ? "-" + Vendor::GetHashedTimeStringSmall(static_cast<float>(left), false)
                    : "+" + Vendor::GetHashedTimeStringSmall(0.0f, false);
}

void UIStartSheetMenu::Build(const std::vector<std::shared_ptr<Kelm::TTStartItem>>& entries) {
    // The old rows are dropped before the checks, so an early return leaves no handles to them for
    // Update to write through.
    Forget();
    UIList* list = uiList.Get();
    const std::shared_ptr<Kelm::SessionRacing> racing = CurrentRace();
    if (list == nullptr || !racing)
        return;
    const Engine::GameObject* rowTemplate = list->listItemTemplate.Get();
    const Engine::Image* templateImage =
        rowTemplate ? rowTemplate->GetComponent<Engine::Image>().Get() : nullptr;
    // Taken from the template once, so that the banding of a row is scaled from the same base
    // alpha whatever its colour is later set to. A template without an image counts as opaque.
    const float templateAlpha = templateImage ? templateImage->color.a : 1.0f;
    std::vector<ItemSimplex> rows;
    list->Build<std::shared_ptr<Kelm::TTStartItem>>(
        entries, [](const std::shared_ptr<Kelm::TTStartItem>&) {},
        [&](const std::shared_ptr<Kelm::TTStartItem>& entry, Engine::GameObject& row, int i) {
            ItemSimplex simplex;
            simplex.ttStartItem = entry;
            simplex.uiItem = row.Self();
            simplex.uiItemImage = row.GetComponent<Engine::Image>();
            if (Engine::Image* background = simplex.uiItemImage.Get())
                background->color = RowBackground(i, templateAlpha);
            if (auto* flag = ScreenChildren::Get<Engine::Image>(row, FlagPath))
                GameUI::UpdateFlag(*flag, entry->country);
            ScreenChildren::SetText(row, NamePath, entry->name);
            ScreenChildren::SetText(row, NumberPath, std::to_string(entry->raceNumber));
            if (auto* time = ScreenChildren::Get<Engine::Text>(row, TimePath))
                simplex.timeLabel = time->SelfAs<Engine::Text>();
            // Gives the new row its countdown and tint at once; Update returns straight after a
            // rebuild and would not reach it until the next frame.
            UpdateRow(simplex, *racing);
            rows.push_back(std::move(simplex));
        });
    // The rows are collected in a local vector and handed over when the list is complete, which
    // relies on Build having called the callback for the entries before it returns.
    itemSimplexes = std::move(rows);
}

void UIStartSheetMenu::UpdateRow(ItemSimplex& row, const Kelm::SessionRacing& racing) {
    const Kelm::TTStartItem* entry = row.ttStartItem.get();
    if (entry == nullptr)
        return;
    const std::string careerTeam = Kelm::Session::CareerTeamId();
    const Player* own = racing.myPlayer.Get();
    std::optional<Engine::Color> tint;
    double startTime = 0;
    if (entry->type == Kelm::TTStartType::Player) {
        const auto& item = static_cast<const Kelm::TTStartPlayer&>(*entry);
        Engine::GameObject* object = item.player.Get();
        // If the game object is gone the handle stays empty, and the row is neither tinted nor
        // able to ask for a rebuild through it.
        const Engine::Handle<Player> player =
            object ? object->GetComponent<Player>() : Engine::Handle<Player>();
        if (const Player* rider = player.Get()) {
            if (Started(*rider))
                shouldRebuild = true;
            // The player's own row is tested first, since he usually rides for the career team too
            // and would otherwise get the friendly colour.
            if (rider == own)
                tint = activeColor;
            else if (!careerTeam.empty() && TeamIdOf(rider->team.get()) == careerTeam)
                tint = friendlyColor;
        }
        startTime = racing.GetStartTimeOf(player);
    } else {
        // Whatever is not of type Player is cast to a team entry, so a further entry type would
        // need its own branch here.
        const auto& item = static_cast<const Kelm::TTStartTeam&>(*entry);
        if (HasStarted(racing, item.team))
            shouldRebuild = true;
        if (own != nullptr && own->team && own->team == item.team)
            tint = activeColor;
        else if (!careerTeam.empty() && TeamIdOf(item.team.get()) == careerTeam)
            tint = friendlyColor;
        startTime = racing.GetStartTimeOf(item.team);
    }
    // The tint replaces the colour but keeps the alpha from RowBackground, so tinted rows still
    // show the alternating transparency. Rows without a tint keep their grey.
    if (Engine::Image* background = row.uiItemImage.Get(); background && tint) {
        const float alpha = background->color.a;
        background->color = *tint;
        background->color.a = alpha;
    }
    // Until the race clock runs (the first rider still rolling up the ramp) the start times
    // count from a start of 0: each row shows how long after the first start it goes.
    const double now = racing.Started() ? Engine::Time::TimeSinceStart() : 0.0;
    if (Engine::Text* time = row.timeLabel.Get())
        time->SetPlainText(CountdownText(startTime - now));
}

void UIStartSheetMenu::Forget() {
    itemSimplexes.clear();
}

void UIStartSheetMenu::HideSheet() {
    if (Engine::CanvasGroup* group = canvasGroup.Get())
        MenuScreens::HideCanvasGroup(*group, true, 0.0f);
}
