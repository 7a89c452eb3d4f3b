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
class UIList;
class Vendor;

// The career's month calendar (menu "Calendar"): one cell per day of the selected month, the
// days holding races marked, and the races of the selected day with the ways to ride, edit,
// enter them or see their results. New races are made on the selected day.
class UICalendar : public Engine::Component {
    TAVRIN_COMPONENT(UICalendar, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UICalendar>& t);
    static std::vector<ScreenPath> RequiredPaths(const UICalendar& screen);

    static constexpr const char* MenuName = "Calendar";
    static constexpr const char* DaysListPath = "Panel/Calendar/List";
    static constexpr const char* EventsListPath = "Panel/Events/List";
    static constexpr const char* MonthHeaderPath = "Panel/Calendar/Date";
    static constexpr const char* DayHeaderPath = "Panel/Events/Date";
    static constexpr const char* StageOrderNotice =
        "You must complete all previous stages before starting this one";

    using RacePtr = std::shared_ptr<Kelm::Race>;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<UIList> uiDaysList;
    Engine::Handle<UIList> uiEventsList;
    Engine::DateTime date;
    Engine::DateTime lastDate;

    void ShowCalendar(const Engine::DateTime& toTime);
    void OnShowMenuCalendar();
    void NextMonthTap();
    void PrevMonthTap();
    void CreateNewRaceOnDayTap();
    void QuickRaceTap();
    void BackTap();

    // Every day of the month of `day`, at midnight, from the 1st.
    static std::vector<Engine::DateTime> MonthDays(const Engine::DateTime& day);
    // The day marker's scale for a day holding `races` races.
    static float MarkerScale(int races);
    // "December 2026".
    static std::string MonthHeader(const Engine::DateTime& day);
    // "Friday 18th December 2026".
    static std::string DayHeader(const Engine::DateTime& day);
    // "1 entrant", "0 entrants".
    static std::string EntrantsText(int count);

protected:
    void Awake() override;
    void Update() override;

private:
    void LookUp();
    void Click() const;
    void Rebuild();
    void BuildCalendar();
    void BuildEvents();
    void DecorateDay(const Engine::DateTime& day, Engine::GameObject& cell) const;
    void DecorateEvent(const RacePtr& race, Engine::GameObject& row);
    void Ride(const RacePtr& race);
    void Edit(const RacePtr& race);
    void Results(const RacePtr& race);
    void Enter(const RacePtr& race);

    bool lastDateSet = false;
};
