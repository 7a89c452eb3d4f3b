/*
 * Turns the calendar's upcoming races into a short list of tappable rows, or shows a placeholder
 * when there are none. The dashboard message runs BuildList, which finds the widgets, takes the
 * entries for one fixed moment and hands them to the UIList with two callbacks: one fills a row,
 * the other passes a tap on to Open. Open then sends the calendar to the entry's start date. Both
 * paths begin with LookUp, which searches for the list and the calendar only while their handles
 * are empty.
 */
#include "Scripts/UI/Menus/UIUpcomingEventsMenu.h"

#include <algorithm>

#include "Scripts/Content/Calendar.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Core/TimeAgoConverter.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UICalendar.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"

void UIUpcomingEventsMenu::Reflect(Engine::TypeBuilder<UIUpcomingEventsMenu>& t) {
    t.Message("OnShowMenuDashboardCampaign", &UIUpcomingEventsMenu::OnShowMenuDashboardCampaign);
}

std::vector<ScreenPath> UIUpcomingEventsMenu::RequiredPaths(const UIUpcomingEventsMenu&) {
    return {Requires<UIList>(EventsPath), Requires<Engine::CanvasGroup>(NoEventsPath)};
}

void UIUpcomingEventsMenu::LookUp() {
    // This has to come first: the calendar below is searched for under startUI's transform.
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiList) {
        if (auto* list = ScreenChildren::Get<UIList>(*gameObject, EventsPath))
            uiList = list->SelfAs<UIList>();
    }
    if (!uiCalendar && startUI) {
        if (Engine::Transform* calendar = startUI->transform->Find(UICalendar::MenuName))
            uiCalendar = calendar->gameObject->GetComponent<UICalendar>();
    }
}

void UIUpcomingEventsMenu::OnShowMenuDashboardCampaign() {
    BuildList();
}

void UIUpcomingEventsMenu::BuildList() {
    BuildList(Engine::DateTime::Now());
}

std::vector<UIUpcomingEventsMenu::RacePtr> UIUpcomingEventsMenu::UpcomingEntries(
    const Engine::DateTime& now) {
    std::vector<RacePtr> entries =
        Kelm::Calendar::GetUpcomingRaces(Engine::TimeSpan::FromHours(1), now);
    // A stage entry carries its stage's date.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RacePtr& a, const RacePtr& b) { return a->date < b->date; });
    // The cut follows the sort, so the latest entries are the ones dropped: of 14 entries, the
    // earliest 10 stay.
    if (entries.size() > static_cast<std::size_t>(maxEvents))
        entries.resize(maxEvents);
    return entries;
}

std::string UIUpcomingEventsMenu::RelativeDate(const Kelm::Race& entry,
                                               const Engine::DateTime& now) {
    return Kelm::TimeAgoConverter::Convert(entry.StartDate(), now);
}

void UIUpcomingEventsMenu::BuildList(const Engine::DateTime& now) {
    LookUp();
    const std::vector<RacePtr> entries = UpcomingEntries(now);
    // The placeholder is settled before the list is checked, so it is right even when no list is
    // found.
    if (auto* none = ScreenChildren::Get<Engine::CanvasGroup>(*gameObject, NoEventsPath)) {
        if (entries.empty())
            GameUI::ShowCanvasGroup(*none, true);
        else
            GameUI::HideCanvasGroup(*none, true, 0.0f);
    }
    UIList* list = uiList.Get();
    if (list == nullptr)
        return;
    // The callbacks hold a handle instead of this, so a tap that arrives after the panel is gone
    // does nothing.
    const Engine::Handle<UIUpcomingEventsMenu> self = SelfAs<UIUpcomingEventsMenu>();
    list->Build<RacePtr>(
        entries,
        [self](const RacePtr& entry) {
            if (UIUpcomingEventsMenu* panel = self.Get())
                panel->Open(entry);
        },
        [now](const RacePtr& entry, Engine::GameObject& row, int position) {
            if (auto* background = row.GetComponent<Engine::Image>().Get()) {
                // Even rows get 35/255 (about 0.14) and odd rows 45/255 (about 0.18), which
                // stripes the list.
                const float grey = (position % 2 == 0 ? 35.0f : 45.0f) / 255.0f;
                background->color = Engine::Color{grey, grey, grey, 200.0f / 255.0f};
            }
            TableRows::SetTextAt(row, "Name", entry->PresentationName());
            // The captured now is the one the entries were chosen by, so all rows are worded
            // against the same moment.
            TableRows::SetTextAt(row, "Date", RelativeDate(*entry, now));
        });
}

void UIUpcomingEventsMenu::Open(const RacePtr& entry) {
    LookUp();
    if (GameUI* global = ui.Get())
        global->Click();
    if (UICalendar* calendar = uiCalendar.Get())
        calendar->ShowCalendar(entry->StartDate());
}

TAVRIN_REGISTER_COMPONENT(UIUpcomingEventsMenu);
TAVRIN_SCREEN_CONTRACT(UIUpcomingEventsMenu);
