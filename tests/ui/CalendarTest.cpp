// The career calendar: the month grid, the races of a day, and the new race and quick race it
// starts.
#include "Scripts/Content/RaceResult.h"
#include "Scripts/UI/ElevationProfileGraph.h"
#include "Scripts/UI/Menus/UICalendar.h"
#include "Scripts/UI/Menus/UIRaceMenu.h"
#include "Scripts/UI/Menus/UIStageEditMenu.h"
#include "ui/RaceSetupFixture.h"

namespace {

// Exercises the career calendar at two levels. The plain tests call UICalendar's static date and
// text helpers directly, while the fixture tests drive the page inside the booted start menu.
// Those put races into the store, open the page with ShowCalendar on a chosen date, let frames
// run, and then read the day cells and event rows back from the scene. The page's public date is
// the state they share: clicks change it and tests also assign it, and frames must pass before
// cells, rows or header are read again. The later tests follow the page's buttons into the race,
// racing and stage menus.
TEST(CalendarDates, AMonthHasOneCellPerDayFromTheFirst) {
    struct Case {
        int year, month, days;
    };
    // The February cases cover the leap year rule: 2028 divides by 4, 2100 is a century and has no
    // 29th, and 2000 divides by 400 and has one.
    const Case cases[] = {{2028, 2, 29}, {2027, 2, 28},  {2100, 2, 28},
                          {2000, 2, 29}, {2026, 12, 31}, {2026, 4, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        // The input is the 17th at 14:30, so the checks on the first and last entry also show that
        // the day and the time of day passed in are dropped.
        const std::vector<Engine::DateTime> days =
            UICalendar::MonthDays(Engine::DateTime(c.year, c.month, 17, 14, 30, 0));
        ASSERT_EQ(static_cast<int>(days.size()), c.days);
        EXPECT_EQ(days.front(), Engine::DateTime(c.year, c.month, 1));
        EXPECT_EQ(days.back(), Engine::DateTime(c.year, c.month, c.days));
    }
}

TEST(CalendarDates, HeadersMarkersAndEntrantCounts) {
    EXPECT_EQ(UICalendar::MonthHeader(Engine::DateTime(2026, 12, 18)), "December 2026");
    EXPECT_EQ(UICalendar::DayHeader(Engine::DateTime(2026, 12, 18)), "Friday 18th December 2026");
    EXPECT_EQ(UICalendar::DayHeader(Engine::DateTime(2026, 12, 22)), "Tuesday 22nd December 2026");
    // The 11th ends in 1 but takes "th", unlike a suffix picked from the last digit alone; the
    // 22nd above covers the regular case.
    EXPECT_EQ(UICalendar::DayHeader(Engine::DateTime(2026, 12, 11)), "Friday 11th December 2026");
    EXPECT_FLOAT_EQ(UICalendar::MarkerScale(1), 1.1f);
    // Together with the line above this fits one tenth per race on top of full size: 1 race gives
    // 1.1 and 6 give 1.6.
    EXPECT_FLOAT_EQ(UICalendar::MarkerScale(6), 1.6f);
    EXPECT_EQ(UICalendar::EntrantsText(0), "0 entrants");
    EXPECT_EQ(UICalendar::EntrantsText(1), "1 entrant");
    EXPECT_EQ(UICalendar::EntrantsText(1234), "1,234 entrants");
}

class CalendarTest : public RaceSetupFixture {
protected:
    void SetUp() override {
        RaceSetupFixture::SetUp();
        calendar = start->GetMenu("Calendar")->GetComponent<UICalendar>().Get();
        ASSERT_NE(calendar, nullptr);
    }
    // Each race starts with one entrant, the first career rider, so it counts as entered by the
    // career team. A test that needs an open race clears the list afterwards. The id also serves
    // as the name that tests look up in the rows.
    void AddRace(const std::string& id, const Engine::DateTime& when) {
        auto race = std::make_shared<Kelm::Race>(id, *store->maps.Get("RidersParadise"));
        race->id = id;
        race->created = true;
        race->date = when;
        race->entrants = {career[0]->id};
        store->races.Set(id, race);
    }
    // Reads the children anew on each call, so a test that changes the day calls it again instead
    // of keeping pointers across a redraw. Index 0 is the 1st of the month.
    std::vector<Engine::Transform*> Cells() const {
        return harness.Find("UIStart/Calendar/Panel/Calendar/List/Content").transform.Children();
    }
    std::vector<Engine::Transform*> Rows() const {
        return harness.Find("UIStart/Calendar/Panel/Events/List/Content").transform.Children();
    }
    // Markers are told apart by their opacity, 1 for shown and 0 for hidden, so both have to exist
    // in a cell even when nothing is marked.
    static float Alpha(const Engine::Transform& cell, const char* marker) {
        return cell.Find(marker)->gameObject->GetComponent<Engine::CanvasGroup>()->alpha;
    }
    UICalendar* calendar = nullptr;
};

TEST_F(CalendarTest, ALeapFebruaryMarksItsRaceDaysAndListsTheSelectedDaysRaces) {
    // The page is opened at noon, between the 10:00 and the 14:30 race. Both must be listed, which
    // shows that races are matched by day and not by time.
    AddRace("Frost Cup", Engine::DateTime(2028, 2, 3, 10, 0, 0));
    AddRace("Thaw Classic", Engine::DateTime(2028, 2, 3, 14, 30, 0));
    AddRace("Leap Day Dash", Engine::DateTime(2028, 2, 29, 9, 0, 0));
    calendar->ShowCalendar(Engine::DateTime(2028, 2, 3, 12, 0, 0));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Calendar"));
    EXPECT_EQ(harness.TextOf("UIStart/Calendar/Panel/Calendar/Date"), "February 2028");
    const std::vector<Engine::Transform*> cells = Cells();
    // Stops the test here if the count is off, because index 28 is read below.
    ASSERT_EQ(cells.size(), 29u);
    EXPECT_EQ(CellText(*cells[0], "Number"), "1");
    EXPECT_EQ(CellText(*cells[28], "Number"), "29");
    EXPECT_EQ(Alpha(*cells[2], "Day"), 1.0f);
    EXPECT_FLOAT_EQ(cells[2]->Find("Day")->LocalScale().x, UICalendar::MarkerScale(2));
    EXPECT_EQ(Alpha(*cells[2], "Selected"), 1.0f);
    // The 4th has no race and is not selected, so it is the control for both markers.
    EXPECT_EQ(Alpha(*cells[3], "Day"), 0.0f);
    EXPECT_EQ(Alpha(*cells[3], "Selected"), 0.0f);
    EXPECT_EQ(Alpha(*cells[28], "Day"), 1.0f);
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(harness.TextOf("UIStart/Calendar/Panel/Events/Date"), "Thursday 3rd February 2028");
    EXPECT_NE(RowWith("UIStart/Calendar/Panel/Events/List/Content", "Name", "Frost Cup"), nullptr);
    // Either race may come first, as AddRace gives both a single entrant.
    EXPECT_EQ(CellText(*Rows()[0], "Entrants"), "1 entrant");

    // Picking a day selects its midnight; any change of the day shows on the next frame.
    ASSERT_TRUE(harness.Click("UIStart/Calendar/Panel/Calendar/List/Content/DayCell"));
    Frames(2);
    EXPECT_EQ(calendar->date, Engine::DateTime(2028, 2, 1));
    // The click landed on the first cell, the 1st, which has no race, so the rows of the 3rd must
    // be gone.
    EXPECT_TRUE(Rows().empty());
    calendar->date = Engine::DateTime(2028, 2, 29);
    Frames(2);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(CellText(*Rows()[0], "Name"), "Leap Day Dash");
}

TEST_F(CalendarTest, MonthStepsClampTheDayAndNewRacesStartOnThePickedDay) {
    calendar->ShowCalendar(Engine::DateTime(2028, 1, 31, 8, 0, 0));
    Frames();
    ASSERT_TRUE(harness.Click("UIStart/Calendar/Panel/Calendar/ButtonNext"));
    Frames(2);
    // 31 January plus a month would be 31 February, so the day falls back to the 29th while the
    // time of 8:00 stays.
    EXPECT_EQ(calendar->date, Engine::DateTime(2028, 2, 29, 8, 0, 0));
    EXPECT_EQ(Cells().size(), 29u);
    ASSERT_TRUE(harness.Click("UIStart/Calendar/Panel/Calendar/ButtonPrev"));
    // Two clicks without a frame between them must both count: 29 February goes to 29 January and
    // then to 29 December. The 31st the test began with is not restored.
    ASSERT_TRUE(harness.Click("UIStart/Calendar/Panel/Calendar/ButtonPrev"));
    Frames(2);
    EXPECT_EQ(calendar->date, Engine::DateTime(2027, 12, 29, 8, 0, 0));
    EXPECT_EQ(harness.TextOf("UIStart/Calendar/Panel/Calendar/Date"), "December 2027");

    calendar->date = Engine::DateTime(2028, 3, 5);
    ASSERT_TRUE(harness.Click("UIStart/Calendar/Panel/ButtonNewRace"));
    Frames();
    EXPECT_TRUE(start->IsMenuShowing("Race"));
    const UIRaceMenu& editor = harness.Get<UIRaceMenu>("UIStart/Race");
    ASSERT_NE(editor.race, nullptr);
    // The new race is set a quarter of an hour after the picked midnight, still on the picked day.
    EXPECT_EQ(editor.race->date, Engine::DateTime(2028, 3, 5, 0, 15, 0));

    // The quick race from the calendar comes back to it.
    start->ShowMenuImmediate("Calendar");
    Frames();
    ASSERT_TRUE(harness.Click("UIStart/Calendar/Panel/ButtonQuickRace"));
    Frames();
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Racing");
    ASSERT_TRUE(harness.Click("UIStart/Racing/Panel/ButtonBack"));
    Frames();
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "Calendar");
}

TEST_F(CalendarTest, TodayIsMarkedAndRowsOfferOnlyWhatTheRaceStillAllows) {
    const Engine::DateTime today = Engine::DateTime::Today();
    // Offsets of 20 to 22 hours from the start of today keep the three races on one day, so they
    // appear in the same list.
    AddRace("Open Race", today.AddHours(20));
    AddRace("Entered Race", today.AddHours(21));
    AddRace("Run Race", today.AddHours(22));
    // Takes out the entrant AddRace put in, which leaves this the one race that still offers to
    // enter.
    store->races.Get("Open Race")->entrants.clear();
    auto result = std::make_shared<Kelm::RaceResult>();
    result->id = "run-result";
    store->raceResults.Set(result->id, result);
    // The link to a stored result is what makes a race count as run: riding and editing go, and
    // the results button comes.
    store->races.Get("Run Race")->resultsId = result->id;
    calendar->ShowCalendar(today);
    Frames();
    // Days count from 1 and cells from 0, so the 17th is cell 16.
    const int index = today.Day() - 1;
    Engine::Transform* cell = Cells()[static_cast<std::size_t>(index)];
    EXPECT_TRUE(cell->Find("Today")->gameObject->GetComponent<Engine::Image>()->Enabled());
    // Fetches the cell again on each call, because the colour is read both before and after the
    // page redraws for another day.
    const auto numberColour = [&] {
        return Cells()[static_cast<std::size_t>(index)]
            ->Find("Number")
            ->gameObject->GetComponent<Engine::Text>()
            ->color;
    };
    EXPECT_NE(numberColour(), (Engine::Color{0.0f, 0.0f, 0.0f, 1.0f})) << "selected: not black";
    struct Row {
        const char* name;
        bool ride, enter, results;
    };
    const Row rows[] = {{"Open Race", true, true, false},
                        {"Entered Race", true, false, false},
                        {"Run Race", false, false, true}};
    const std::string content = "UIStart/Calendar/Panel/Events/List/Content";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Engine::GameObject* row = RowWith(content, "Name", r.name);
        ASSERT_NE(row, nullptr);
        auto alpha = [&](const char* button) {
            return row->transform.Find(button)
                ->gameObject->GetComponent<Engine::CanvasGroup>()
                ->alpha;
        };
        EXPECT_EQ(alpha("ButtonRide") > 0.0f, r.ride);
        EXPECT_EQ(alpha("ButtonEdit") > 0.0f, r.ride);
        EXPECT_EQ(alpha("ButtonEnter") > 0.0f, r.enter);
        EXPECT_EQ(alpha("ButtonResults") > 0.0f, r.results);
        // Each row draws its route's height profile.
        const auto graph = row->transform.Find("ElevationGraph")
                               ->gameObject->GetComponent<ElevationProfileGraph>();
        ASSERT_TRUE(graph);
        EXPECT_TRUE(graph->spline);
    }
    // Another day picked: today's number turns black.
    calendar->date = index == 0 ? today.AddDays(1) : today.AddDays(-1);
    // The neighbouring day was chosen inside the same month, forward on the 1st and back
    // otherwise, so the grid still shows today and the index stays valid.
    Frames(2);
    EXPECT_EQ(numberColour(), (Engine::Color{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(CalendarTest, AStagesEditOpensThatStageOfTheRaceInTheStageEditor) {
    auto race = std::make_shared<Kelm::Race>("Three Days", *store->maps.Get("RidersParadise"));
    race->id = "three-days";
    race->created = true;
    race->type = Kelm::RaceTypes::StageRace;
    // The stages fall on 10, 11 and 12 May. The calendar opens on the 11th, so the edit button has
    // to find the middle one by its date.
    for (int day = 0; day < 3; ++day) {
        Kelm::RaceStage stage;
        stage.mapId = "RidersParadise";
        stage.routeId = "RidersParadise-Short";
        stage.date = Engine::DateTime(2028, 5, 10 + day, 11, 0, 0);
        race->stages.push_back(stage);
    }
    store->races.Set(race->id, race);
    calendar->ShowCalendar(Engine::DateTime(2028, 5, 11, 9, 0, 0));
    Frames();
    // A stage race appears once on the day of one of its stages, not once per stage.
    ASSERT_EQ(Rows().size(), 1u);
    ASSERT_TRUE(harness.Click("UIStart/Calendar/Panel/Events/List/Content/EventRow/ButtonEdit"));
    Frames();
    EXPECT_TRUE(start->IsMenuShowing("Race"));
    EXPECT_TRUE(start->IsMenuShowing("Stage"));
    const UIRaceMenu& editor = harness.Get<UIRaceMenu>("UIStart/Race");
    const UIStageEditMenu& stageEditor = harness.Get<UIStageEditMenu>("UIStart/Stage");
    ASSERT_NE(editor.race, nullptr);
    EXPECT_EQ(stageEditor.race, editor.race) << "the editor's working copy, not the stored race";
    // Stage numbers count from 1: the 11th is index 1 in the list and therefore stage 2.
    EXPECT_EQ(stageEditor.StageNumber(), 2);
}

}  // namespace
