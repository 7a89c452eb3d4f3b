/*
 * Draws a month of day cells and the list of races on the selected day, and passes a chosen race
 * on to the racing, race and stage screens. The field date is the centre of it all: the month
 * buttons and the day cells merely change it, and Update rebuilds both lists once it differs from
 * lastDate. Each race row gets its own buttons, whose visibility follows from whether the race has
 * ended and whether the career team is entered. The other screens are looked up by name below the
 * start interface whenever they are needed.
 */
#include "Scripts/UI/Menus/UICalendar.h"

#include "Scripts/Content/Calendar.h"
#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIRaceMenu.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UIStageEditMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UIService.h"
#include "engine/Services/NumberFormat.h"

namespace {

// Finds a sibling screen by its child name under the start interface. The result is null when the
// interface, the child or the component is absent, so callers have to test it.
template <typename T>
T* ScreenOf(GameUI* start, const char* child) {
    if (start == nullptr)
        return nullptr;
    Engine::Transform* found = start->transform->Find(child);
    return found != nullptr ? found->gameObject->GetComponent<T>().Get() : nullptr;
}

// A row that lacks the group is left as it is, so a row layout may leave out a button.
void SetGroup(Engine::GameObject& root, const char* path, bool shown) {
    if (auto* group = ScreenChildren::Get<Engine::CanvasGroup>(root, path)) {
        if (shown)
            GameUI::ShowCanvasGroup(*group, true);
        else
            GameUI::HideCanvasGroup(*group, true, 0.0f);
    }
}

}  // namespace

void UICalendar::Reflect(Engine::TypeBuilder<UICalendar>& t) {
    t.Message("OnShowMenuCalendar", &UICalendar::OnShowMenuCalendar)
        .Message("NextMonthTap", &UICalendar::NextMonthTap)
        .Message("PrevMonthTap", &UICalendar::PrevMonthTap)
        .Message("CreateNewRaceOnDayTap", &UICalendar::CreateNewRaceOnDayTap)
        .Message("QuickRaceTap", &UICalendar::QuickRaceTap)
        .Message("BackTap", &UICalendar::BackTap);
}

std::vector<ScreenPath> UICalendar::RequiredPaths(const UICalendar&) {
    return {Requires<UIList>(DaysListPath), Requires<UIList>(EventsListPath),
            Requires<Engine::Text>(MonthHeaderPath), Requires<Engine::Text>(DayHeaderPath)};
}

void UICalendar::Awake() {
    date = Engine::DateTime::Now();
}

void UICalendar::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    // An empty handle is looked up again on each call, so a list that was not there the first time
    // can still be found later.
    if (!uiDaysList) {
        if (Engine::GameObject* list = ScreenChildren::Find(*gameObject, DaysListPath))
            uiDaysList = list->GetComponent<UIList>();
    }
    if (!uiEventsList) {
        if (Engine::GameObject* list = ScreenChildren::Find(*gameObject, EventsListPath))
            uiEventsList = list->GetComponent<UIList>();
    }
}

void UICalendar::Click() const {
    if (GameUI* global = ui.Get())
        global->Click();
}

// --- Dates ------------------------------------------------------------------------------

std::vector<Engine::DateTime> UICalendar::MonthDays(const Engine::DateTime& day) {
    std::vector<Engine::DateTime> days;
    const int count = Engine::DateTime::DaysInMonth(day.Year(), day.Month());
    // The Kind of the given day is carried over, because a tapped cell's value becomes the new
    // date and should stay in the same kind of time.
    for (int d = 1; d <= count; ++d)
        days.emplace_back(day.Year(), day.Month(), d, day.Kind());
    return days;
}

// Grows by 0.1 for each race from a base of 1: no races give 1.0, three give 1.3 and six give 1.6.
// There is no upper limit.
float UICalendar::MarkerScale(int races) {
    return static_cast<float>(races) / 3.0f * 0.3f + 1.0f;
}

std::string UICalendar::MonthHeader(const Engine::DateTime& day) {
    return day.ToString("MMMM") + " " + std::to_string(day.Year());
}

std::string UICalendar::DayHeader(const Engine::DateTime& day) {
    return day.ToString("dddd") + " " + Vendor::AddOrdinal(day.Day()) + " " + day.ToString("MMMM") +
           " " + std::to_string(day.Year());
}

std::string UICalendar::EntrantsText(int count) {
    return Engine::NumberFormat::Format(count, "N0") + " entrant" + (count == 1 ? "" : "s");
}

// --- Showing ----------------------------------------------------------------------------

void UICalendar::ShowCalendar(const Engine::DateTime& toTime) {
    LookUp();
    // Set before the menu is shown, so the build made on showing already uses the new day.
    date = toTime;
    if (GameUI* start = startUI.Get())
        start->ShowMenu(MenuName);
}

void UICalendar::OnShowMenuCalendar() {
    LookUp();
    // Built even when the date has not changed, since races may have been added, edited or entered
    // on another screen in the meantime.
    Rebuild();
}

void UICalendar::Update() {
    // lastDateSet forces the first build whatever lastDate holds at the start. After that a build
    // happens only when the date has changed, not every frame.
    if (!lastDateSet || date != lastDate)
        Rebuild();
}

void UICalendar::Rebuild() {
    LookUp();
    BuildCalendar();
    BuildEvents();
    lastDate = date;
    lastDateSet = true;
}

void UICalendar::NextMonthTap() {
    Click();
    // Only the date changes here; the next Update notices it and rebuilds the lists. The same goes
    // for the previous month.
    date = date.AddMonths(1);
}

void UICalendar::PrevMonthTap() {
    Click();
    date = date.AddMonths(-1);
}

void UICalendar::BuildCalendar() {
    ScreenChildren::SetText(*gameObject, MonthHeaderPath, MonthHeader(date));
    UIList* list = uiDaysList.Get();
    if (list == nullptr)
        return;
    // The click callback runs long after this method has returned, so it holds a handle and tests
    // it instead of keeping a bare pointer to the screen.
    const Engine::Handle<UICalendar> self = SelfAs<UICalendar>();
    list->Build<Engine::DateTime>(
        MonthDays(date),
        [self](const Engine::DateTime& day) {
            if (UICalendar* screen = self.Get()) {
                screen->Click();
                // The lists are left to Update, so the cells are not replaced while one of them is
                // still handling its click. The cell's day is at midnight, so the selection loses
                // any time of day it had.
                screen->date = day;
            }
        },
        [self](const Engine::DateTime& day, Engine::GameObject& cell, int) {
            if (const UICalendar* screen = self.Get())
                screen->DecorateDay(day, cell);
        });
}

void UICalendar::DecorateDay(const Engine::DateTime& day, Engine::GameObject& cell) const {
    const int races = static_cast<int>(Kelm::Calendar::GetRacesOnDay(day).size());
    const float scale = MarkerScale(races);
    // Comparing the day number is enough because the cells all belong to the month of the selected
    // date. Today needs the whole date, as another month may be showing.
    const bool selected = day.Day() == date.Day();
    const bool today = day.Date() == Engine::DateTime::Today().Date();
    // Both markers take the same scale so that they stay matched: on a day with three races each
    // is drawn at 1.3, and a selected day without races keeps its plain size.
    for (const auto& [path, shown] :
         {std::pair{"Day", races > 0}, std::pair{"Selected", selected}}) {
        Engine::GameObject* marker = ScreenChildren::Find(cell, path);
        if (marker == nullptr)
            continue;
        if (auto group = marker->GetComponent<Engine::CanvasGroup>())
            group->alpha = shown ? 1.0f : 0.0f;
        marker->transform.SetLocalScale({scale, scale, scale});
    }
    if (Engine::GameObject* mark = ScreenChildren::Find(cell, "Today")) {
        if (auto image = mark->GetComponent<Engine::Image>())
            image->SetEnabled(today);
    }
    ScreenChildren::SetText(cell, "Number", std::to_string(day.Day()));
    // Today's number turns black unless that day is also selected, in which case the cell's own
    // colour stays.
    if (today && !selected)
        ScreenChildren::SetTextColor(cell, "Number", Engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
}

void UICalendar::BuildEvents() {
    ScreenChildren::SetText(*gameObject, DayHeaderPath, DayHeader(date));
    UIList* list = uiEventsList.Get();
    if (list == nullptr)
        return;
    const Engine::Handle<UICalendar> self = SelfAs<UICalendar>();
    // Clicking the row itself does nothing; the buttons wired up in DecorateEvent do the work.
    list->Build<RacePtr>(
        Kelm::Calendar::GetRacesOnDay(date), [](const RacePtr&) {},
        [self](const RacePtr& race, Engine::GameObject& row, int) {
            if (UICalendar* screen = self.Get())
                screen->DecorateEvent(race, row);
        });
}

void UICalendar::DecorateEvent(const RacePtr& race, Engine::GameObject& row) {
    TableRows::SetTextAt(row, "Name", race->PresentationName());
    TableRows::SetTextAt(row, "Format", Vendor::GetRaceFormatName(race->format));
    TableRows::SetTextAt(row, "Length",
                         Engine::NumberFormat::Format(race->LengthKm(), "0.0") + "km");
    TableRows::SetTextAt(row, "Elevation",
                         Engine::NumberFormat::Format(race->ElevationM(), "N0") + "m");
    TableRows::SetTextAt(row, "Rank", Vendor::GetRankingName(race->ranking));
    TableRows::SetTextAt(row, "Time", race->StartDate().ToString("t"));
    TableRows::SetTextAt(row, "Entrants", EntrantsText(static_cast<int>(race->entrants.size())));
    if (auto* graph = ScreenChildren::Get<ElevationProfileGraph>(row, "ElevationGraph")) {
        // The previous curve is dropped first, and a race without a route gets an empty spline, so
        // the graph cannot go on showing another profile.
        graph->DestroySpline();
        const std::shared_ptr<Kelm::Route> route = race->route();
        graph->SetSpline(route ? route->Spline() : Engine::Handle<GameSpline>(), true, false);
        graph->SetVerticesDirty();
    }
    const Engine::Handle<UICalendar> self = SelfAs<UICalendar>();
    using Action = void (UICalendar::*)(const RacePtr&);
    const std::pair<const char*, Action> buttons[] = {{"ButtonRide", &UICalendar::Ride},
                                                      {"ButtonEdit", &UICalendar::Edit},
                                                      {"ButtonResults", &UICalendar::Results},
                                                      {"ButtonEnter", &UICalendar::Enter}};
    for (const auto& [path, action] : buttons) {
        auto* button = ScreenChildren::Get<Engine::Button>(row, path);
        if (button == nullptr)
            continue;
        // The listener holds a shared pointer to the race, which keeps it alive for as long as the
        // button may be pressed, even if the calendar lets go of it.
        button->onClick.AddListener([self, race, action = action] {
            if (UICalendar* screen = self.Get())
                (screen->*action)(race);
        });
    }
    // A read-only race that has not ended still shows its edit button, but the button cannot be
    // pressed.
    if (auto* edit = ScreenChildren::Get<Engine::Button>(row, "ButtonEdit"))
        edit->interactable = !race->readOnly;
    const bool ended = race->HasEnded();
    // An ended race offers its results alone; before that it can be ridden and edited.
    SetGroup(row, "ButtonRide", !ended);
    SetGroup(row, "ButtonEdit", !ended);
    SetGroup(row, "ButtonResults", ended);
    const Vendor* store = vendor.Get();
    const std::shared_ptr<Kelm::Team> career =
        store != nullptr && store->myPlayerData ? store->myPlayerData->campaign.team() : nullptr;
    // Without a career team this is false, so the enter button then depends only on the race not
    // having ended and not being marked for manual entry.
    const bool entered = career && race->GetTeamEntered(*career);
    SetGroup(row, "ButtonEnter", !ended && !entered && !race->manualEntry);
}

// --- Row buttons --------------------------------------------------------------------------

void UICalendar::Ride(const RacePtr& race) {
    // Stages have to be ridden in order, so the parent race is asked whether this one may start.
    // One-day races, and stages without a parent, skip the question.
    if (race->Stage) {
        const Kelm::Race* parent = race->Stage->parentRace;
        if (parent != nullptr && !parent->GetCanStartStage(race->Stage->StageNumber())) {
            if (GameUI* global = ui.Get())
                global->Notice(StageOrderNotice);
            return;
        }
    }
    if (UIRacingMenu* racing = ScreenOf<UIRacingMenu>(startUI.Get(), "Racing"))
        racing->ShowRaceTap(*race, MenuName, "Conds");
}

void UICalendar::Edit(const RacePtr& race) {
    UIRaceMenu* editor = ScreenOf<UIRaceMenu>(startUI.Get(), "Race");
    if (editor == nullptr)
        return;
    // A stage is edited through its parent race, which owns the list of stages; a race that is not
    // a stage is edited directly.
    const Kelm::Race* parent =
        race->Stage ? static_cast<const Kelm::Race*>(race->Stage->parentRace) : race.get();
    if (parent == nullptr)
        return;
    // The race has to be opened before the stage is searched for, because the loop below reads the
    // race held by the editor.
    editor->ShowRaceTap(*parent, MenuName);
    if (!race->Stage || !editor->race)
        return;
    editor->ShowTab("Stages");
    // The stage of the same number in the editor's working copy, in the stage editor.
    const int number = race->Stage->StageNumber();
    const std::vector<Kelm::RaceStage>& stages = editor->race->Stages();
    for (std::size_t i = 0; i < stages.size(); ++i) {
        if (stages[i].StageNumber() != number)
            continue;
        // The stage editor is given the position in the list, not the stage number: a match at
        // stages[1] passes 1, whatever its number is.
        if (UIStageEditMenu* stageEditor = ScreenOf<UIStageEditMenu>(startUI.Get(), "Stage"))
            stageEditor->ShowStage(static_cast<int>(i), editor->race);
        return;
    }
}

void UICalendar::Results(const RacePtr& race) {
    Click();
    Kelm::UIService::ShowRaceResult(race->Results(), UIRaceMenu::ResultsModeResult, MenuName);
}

void UICalendar::Enter(const RacePtr& race) {
    Click();
    UIRaceMenu* editor = ScreenOf<UIRaceMenu>(startUI.Get(), "Race");
    const Kelm::Race* parent =
        race->Stage ? static_cast<const Kelm::Race*>(race->Stage->parentRace) : race.get();
    if (editor == nullptr || parent == nullptr)
        return;
    // The race opens in the editor first, because the entry menu is then given the editor's own
    // race and not the one listed in the calendar. For a stage, that is the parent race.
    editor->ShowRace(*parent, MenuName, "Entrants");
    Kelm::UIService::ShowEnterRaceMenu(editor->race);
}

void UICalendar::CreateNewRaceOnDayTap() {
    LookUp();
    Click();
    Vendor* store = vendor.Get();
    UIRaceMenu* editor = ScreenOf<UIRaceMenu>(startUI.Get(), "Race");
    if (store == nullptr || editor == nullptr)
        return;
    const std::shared_ptr<Kelm::Race> race = store->NewRace();
    // A tapped day is at midnight, so its new race starts at 00:15. A date still carrying a time
    // of day, such as 14:10, gives 14:25. The selected date itself stays as it is.
    race->date = date.AddMinutes(15);
    editor->ShowRace(*race, MenuName, "");
}

void UICalendar::QuickRaceTap() {
    LookUp();
    if (UIRacingMenu* racing = ScreenOf<UIRacingMenu>(startUI.Get(), "Racing"))
        racing->ShowQuickRaceFromTap(MenuName);
}

void UICalendar::BackTap() {
    LookUp();
    if (GameUI* start = startUI.Get())
        start->ShowMenuTap("DashboardCampaign");
}

TAVRIN_REGISTER_COMPONENT(UICalendar);
TAVRIN_SCREEN_CONTRACT(UICalendar);
