#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Services/DateTime.h"

namespace Kelm {
class Race;
}
class GameUI;
class UICalendar;
class UIList;
class Vendor;

// The campaign dashboard's panel of the next calendar entries, each with its name and a date
// worded relative to now; a tap opens the calendar on the entry's day. Built each time the
// dashboard is shown; the relative dates are not refreshed while it stays open.
class UIUpcomingEventsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIUpcomingEventsMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIUpcomingEventsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIUpcomingEventsMenu& panel);

    static constexpr const char* EventsPath = "Events";
    static constexpr const char* NoEventsPath = "NoEvents";
    static constexpr int maxEvents = 10;

    using RacePtr = std::shared_ptr<Kelm::Race>;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIList> uiList;
    Engine::Handle<UICalendar> uiCalendar;

    void OnShowMenuDashboardCampaign();
    void BuildList();
    // The list as it reads at `now` (local wall-clock time).
    void BuildList(const Engine::DateTime& now);

    // The calendar entries that started less than an hour before `now` or start later,
    // earliest first, at most maxEvents.
    static std::vector<RacePtr> UpcomingEntries(const Engine::DateTime& now);
    // The entry's start worded relative to `now`: "In 3 days", "30 minutes ago".
    static std::string RelativeDate(const Kelm::Race& entry, const Engine::DateTime& now);

private:
    void LookUp();
    void Open(const RacePtr& entry);
};
