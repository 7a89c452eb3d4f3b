// The races table, the race editor with its stages, the race entry of the career team and
// the store: a calendar race made on the screens, saved and read back from its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RaceSetupFixture.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/UIEnterRaceMenu.h"
#include "Scripts/UI/Menus/UIRaceEntrantsMenu.h"
#include "Scripts/UI/Menus/UIRaceMenu.h"
#include "Scripts/UI/Menus/UIRacesMenu.h"
#include "Scripts/UI/Menus/UIStageEditMenu.h"
#include "Scripts/UI/Menus/UIStagesMenu.h"

namespace {

class RaceEditor : public RaceSetupFixture {
protected:
    void SetUp() override {
        RaceSetupFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        editor = UIRaceMenu::Instance();
        ASSERT_NE(editor, nullptr);
        stageEditor = start->GetMenu("Stage")->GetComponent<UIStageEditMenu>().Get();
        ASSERT_NE(stageEditor, nullptr);
        // The date fields have no year, so the tests expect typed dates to fall in the current UTC
        // year.
        year = Engine::DateTime::UtcNow().Year();
    }

    // Race("Panel/Title") gives "UIStart/Race/Panel/Title"; Stage does the same under the stage
    // editor.
    static std::string Race(const std::string& below) { return "UIStart/Race/" + below; }
    static std::string Stage(const std::string& below) { return "UIStart/Stage/" + below; }

    // A new race from the races table, named and of the type chosen.
    void NewRace(const std::string& name, const std::string& type) {
        // The race is made through the table's New button, which leaves a fresh working copy in
        // editor->race. A failed ASSERT here ends this helper but not the test that called it.
        start->ShowMenu("Races");
        Frames();
        ASSERT_TRUE(harness.Click("UIStart/Races/Panel/ButtonNew"));
        Frames();
        ASSERT_TRUE(start->IsMenuShowing("Race"));
        harness.Type(Race(UIRaceMenu::NamePath), name, false);
        harness.PickDropdown(Race(UIRaceMenu::TypePath), type);
        Frames();
    }

    // Fills the four fields under base without saving. The caller still has to press Save or call
    // UpdateDateAndTimeValues for the text to reach the race or stage.
    void TypeDate(const std::string& base, const char* day, const char* month, const char* hour,
                  const char* minute) {
        // The first pair spells out its type and the list takes its element type from it; the
        // other braces could not be deduced alone.
        for (const auto& [field, value] : {std::pair{"InputFieldDay", day},
                                           {"InputFieldMonth", month},
                                           {"InputFieldHour", hour},
                                           {"InputFieldMinute", minute}}) {
            auto& input = harness.Get<Engine::InputField>(base + "/Date/" + field);
            input.SetText(value);
        }
    }

    // A new stage from the Stages tab, dated and saved in the stage editor.
    void AddStage(const char* day, const char* month, const std::string& mapName = "") {
        ASSERT_TRUE(harness.Click(Race("Panel/Tabs/Stages/ButtonNewStage")));
        Frames();
        ASSERT_TRUE(start->IsMenuShowing("Stage"));
        // Without a map name the stage keeps the map it was created with, which the tests below
        // expect to be RidersParadise.
        if (!mapName.empty())
            PickMap(Stage("Panel/Map/Button_Map"), mapName);
        TypeDate(Stage("Panel"), day, month, "10", "30");
        ASSERT_TRUE(harness.Click(Stage("Panel/ButtonSave")));
        Frames();
    }

    // Works for both editors, as the button's path decides which of them receives the map. The row
    // is found by its Name cell, so mapName is the displayed "High Ridge" and not the id
    // "HighRidge".
    void PickMap(const std::string& button, const std::string& mapName) {
        ASSERT_TRUE(harness.Click(button));
        Frames();
        Engine::GameObject* row = RowWith("UIStart/MapPicker/Panel/Maps/Content", "Name", mapName);
        ASSERT_NE(row, nullptr) << mapName;
        ASSERT_TRUE(row->GetComponent<Engine::Button>()->Press());
        Frames();
    }

    // Reads the race's record from its file and not from the store's memory, so it can tell a
    // saved race from a draft. A race without a file gives a null node.
    Engine::JsonNode Written(const std::string& id) {
        return WrittenRecord(*store, PlayerId, "races", id);
    }

    UIRaceMenu* editor = nullptr;
    UIStageEditMenu* stageEditor = nullptr;
    int year = 0;
};

}  // namespace

TEST_F(RaceEditor, StagesAreAddedMovedAndRemovedOnTheWorkingCopyOnly) {
    NewRace("Tour of the Ridge", "Stage Race");
    // Kept so that the store can be asked later for its own version of the race being edited.
    const std::string id = editor->race->id;
    // A stage race has its maps on its stages, so the Stages tab button takes the place of the Map
    // one.
    EXPECT_TRUE(harness.IsShown(Race("Panel/TabButtons/TabStages")));
    EXPECT_FALSE(harness.IsShown(Race("Panel/TabButtons/TabMap")));
    ASSERT_TRUE(harness.Click(Race("Panel/ButtonSave")));
    Frames();
    // The save is refused while the stage count is zero, and the editor stays open for the steps
    // that follow.
    EXPECT_EQ(NoticeText(), "Please add some stages before saving this stage race");
    CloseDialogs();

    harness.Click(Race("Panel/TabButtons/TabStages"));
    Frames();
    ASSERT_TRUE(harness.Click(Race("Panel/Tabs/Stages/ButtonNewStage")));
    Frames();
    // The new stage is titled with the number after the current count, 0 + 1, although it is not
    // yet part of the race.
    EXPECT_EQ(harness.TextOf(Stage("Panel/Title")), "Tour of the Ridge - Stage 1");
    // A new stage closed with Delete asks nothing and adds nothing.
    ASSERT_TRUE(harness.Click(Stage("Panel/ButtonDelete")));
    Frames();
    EXPECT_FALSE(ConfirmShown());
    EXPECT_EQ(editor->race->StageCount(), 0);

    // Saved in the order 30 December, then 29 December, so that the list has to be put in date
    // order and not in order of saving.
    AddStage("30", "12", "High Ridge");
    AddStage("29", "12");
    ASSERT_EQ(editor->race->StageCount(), 2);
    // The later save is dated earlier: it is stage 1 now.
    EXPECT_EQ(editor->race->stages[0].mapId, "RidersParadise");
    EXPECT_EQ(editor->race->stages[1].mapId, "HighRidge");
    // Typed times are local, so the expected value carries the Local kind.
    EXPECT_EQ(editor->race->stages[0].date,
              Engine::DateTime(year, 12, 29, 10, 30, 0, Engine::DateTimeKind::Local));
    EXPECT_EQ(harness.TextOf(Race("Panel/Tabs/Stages/StagesTitle")), "Stages (2)");
    const auto rows =
        harness.Find(Race("Panel/Tabs/Stages/StagesList/Content")).transform.Children();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CellText(*rows[0], "#"), "1");
    EXPECT_NE(CellText(*rows[0], "Route").find("Riders Paradise"), std::string::npos);
    EXPECT_EQ(CellText(*rows[1], "Fmt"), "Road");
    // Moved by a new date: the High Ridge stage first.
    stageEditor->ShowStage(1, editor->race);
    // Index 1 is the High Ridge stage of 30 December, titled "Stage 2" because titles count from
    // one. Its new date, 28 December 09:00, comes before the other stage's 29 December 10:30, so
    // saving moves it to index 0.
    Frames();
    EXPECT_EQ(harness.TextOf(Stage("Panel/Title")), "Tour of the Ridge - Stage 2");
    TypeDate(Stage("Panel"), "28", "12", "09", "00");
    ASSERT_TRUE(harness.Click(Stage("Panel/ButtonSave")));
    Frames();
    EXPECT_EQ(editor->race->stages[0].mapId, "HighRidge");
    // Removed after the question.
    stageEditor->ShowStage(1, editor->race);
    // After the move, index 1 is the Riders Paradise stage, so its removal must leave High Ridge.
    Frames();
    ASSERT_TRUE(harness.Click(Stage("Panel/ButtonDelete")));
    Frames();
    // Unlike the unsaved stage above, one that is already in the race is deleted after a
    // confirmation.
    ASSERT_EQ(ConfirmText(), "Are you sure you want to delete stage 2?");
    ui->ConfirmChoice();
    Frames();
    ASSERT_EQ(editor->race->StageCount(), 1);
    EXPECT_EQ(editor->race->stages[0].mapId, "HighRidge");
    // Nothing of it reached the store: the draft there has no stages and no file.
    const std::shared_ptr<Kelm::Race> stored = store->races.Get(id);
    // The store knows the race by id before any successful save, as a draft whose created flag is
    // still false.
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->created);
    EXPECT_TRUE(stored->stages.empty());
    EXPECT_TRUE(Written(id).is_null());
}

TEST_F(RaceEditor, DateFieldsTakeWholeNumbersOfARealDateOnly) {
    struct Case {
        const char *day, *month, *hour, *minute;
        bool accepted;
    };
    // June has 30 days, so 31/06 is refused although both numbers are in range on their own. Hour
    // 24 and minute 60 are one past the last valid value. " 5", "5x" and "-1" would all pass
    // std::stoi, so the fields must be read more strictly than that.
    const std::vector<Case> cases{
        {"05", "06", "14", "30", true},  {"5", "6", "0", "0", true},
        {"31", "06", "10", "00", false}, {"00", "06", "10", "00", false},
        {"05", "13", "10", "00", false}, {"05", "06", "24", "00", false},
        {"05", "06", "10", "60", false}, {"5.5", "06", "10", "00", false},
        {" 5", "06", "10", "00", false}, {"05", "06", "10", "", false},
        {"5x", "06", "10", "00", false}, {"-1", "06", "10", "00", false},
    };
    NewRace("Spring Classic", "One Day Race");
    const Engine::DateTime before = editor->race->date;
    for (const Case& c : cases) {
        // Names the failing case in the output, such as "31/06 10:00".
        SCOPED_TRACE(std::string(c.day) + "/" + c.month + " " + c.hour + ":" + c.minute);
        TypeDate(Race("Panel"), c.day, c.month, c.hour, c.minute);
        // Taken after typing and before the update, so it holds the last accepted date. For the
        // refused cases that is 5 June at 00:00, from the second case.
        const Engine::DateTime was = editor->race->date;
        EXPECT_EQ(editor->UpdateDateAndTimeValues(), c.accepted);
        Frames();
        // An accepted date must also stay silent, so the notice is checked in both directions.
        EXPECT_EQ(NoticeShown(), !c.accepted);
        if (c.accepted) {
            // std::stoi reads "05" in base ten as 5, so the padded and the plain case expect the
            // same day.
            EXPECT_EQ(editor->race->date.Day(), std::stoi(c.day));
            EXPECT_EQ(editor->race->date.Year(), year);
        } else {
            EXPECT_EQ(NoticeText(), "Something went wrong with that date and/or time");
            EXPECT_EQ(editor->race->date, was);  // refused: the date stays
        }
        // Closes the notice before the next pass, which would otherwise find this one still
        // showing.
        CloseDialogs();
    }
    (void)before;
    // The stage editor refuses the same way, with its own notice.
    start->ShowMenu("Race");
    // The race was created as a one-day race; the type is changed to bring up the Stages tab.
    harness.PickDropdown(Race(UIRaceMenu::TypePath), "Stage Race");
    harness.Click(Race("Panel/TabButtons/TabStages"));
    Frames();
    ASSERT_TRUE(harness.Click(Race("Panel/Tabs/Stages/ButtonNewStage")));
    Frames();
    // 30 February exists in no year, so the case holds in leap years too.
    TypeDate(Stage("Panel"), "30", "02", "10", "00");
    ASSERT_TRUE(harness.Click(Stage("Panel/ButtonSave")));
    Frames();
    EXPECT_EQ(NoticeText(), "There's something wrong with that date/time");
    // A refused save must not leave the half-made stage in the race.
    EXPECT_EQ(editor->race->StageCount(), 0);
}

// The order of steps matters: riders can be entered once the race has been created, so the test
// saves, opens the race again from the table, enters the team and saves a second time before it
// reads the file.
TEST_F(RaceEditor, ACalendarRaceMadeOnTheScreensIsEnteredSavedAndReadBack) {
    NewRace("Tour of the Ridge", "Stage Race");
    const std::string id = editor->race->id;
    harness.Click(Race("Panel/TabButtons/TabStages"));
    Frames();
    // These two are added in date order, High Ridge first, and the file is expected to list them
    // that way.
    AddStage("29", "12", "High Ridge");
    AddStage("30", "12");
    // Riders are entered into a race that is stored.
    harness.Click(Race("Panel/TabButtons/TabEntrants"));
    Frames();
    ASSERT_TRUE(harness.Click(Race("Panel/Tabs/Entrants/StartList/ButtonEnter")));
    Frames();
    EXPECT_EQ(NoticeText(), "Please create the race first before entering riders");
    CloseDialogs();
    ASSERT_TRUE(harness.Click(Race("Panel/ButtonSave")));
    Frames();
    // The first save closes the editor and goes back to the races table; if a notice appears
    // instead, its text is printed.
    EXPECT_FALSE(NoticeShown()) << NoticeText();
    EXPECT_TRUE(start->IsMenuShowing("Races"));

    // Opened again from its row in the races table.
    Engine::GameObject* row =
        RowWith("UIStart/Races/Panel/Races/Content", "Name", "Tour of the Ridge");
    ASSERT_NE(row, nullptr);
    // A stage race has no single map, so the Map column shows its stage count.
    EXPECT_EQ(CellText(row->transform, "Map"), "2 stages");
    EXPECT_EQ(CellText(row->transform, "Type"), "Stage Race");
    row->GetComponent<Engine::Button>()->Press();
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Race"));
    EXPECT_EQ(harness.TextOf(Race("Panel/Title")), "Tour of the Ridge");
    harness.Click(Race("Panel/TabButtons/TabEntrants"));
    Frames();
    ASSERT_TRUE(harness.Click(Race("Panel/Tabs/Entrants/StartList/ButtonEnter")));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("EnterRace"));
    // The entry screen is titled with the career team's name, since that is the team whose riders
    // it offers.
    EXPECT_EQ(harness.TextOf("UIStart/EnterRace/Panel/Title"), "Kestrel Racing - Start list");
    // The career clock ran at the save and entered the computer teams; the career team's
    // riders join them here.
    const std::size_t byTheClock = editor->race->Entrants().size();
    // Enters the whole team in one press and closes the screen without a separate save.
    ASSERT_TRUE(harness.Click("UIStart/EnterRace/Panel/ButtonSelectAll"));
    Frames();
    EXPECT_FALSE(start->IsMenuShowing("EnterRace"));
    const auto careerTeam = store->teams.Get("career");
    // The career team has three riders, career-0 to career-2, and they are counted apart from the
    // computer teams' entrants.
    EXPECT_EQ(editor->race->GetTeamEntrants(*careerTeam).size(), 3u);
    const std::size_t entered = editor->race->Entrants().size();
    // Compared with the count taken before the press, because the number of computer riders is not
    // fixed by this test.
    EXPECT_EQ(entered, byTheClock + 3);
    // The description and the start list both cover every entrant and not just the career team's,
    // so the total is used for each.
    EXPECT_EQ(harness.TextOf(Race("Panel/Description")),
              "Stage Race - Road Race - " + std::to_string(entered) + " entrants");
    EXPECT_EQ(harness.Find(Race("Panel/Tabs/Entrants/StartList/Riders/Content"))
                  .transform.Children()
                  .size(),
              entered);
    // The riders were entered on the editor's working copy, so this second save is needed to bring
    // them to the file and the store.
    ASSERT_TRUE(harness.Click(Race("Panel/ButtonSave")));
    Frames();

    const Engine::JsonNode file = Written(id);
    ASSERT_FALSE(file.is_null());
    EXPECT_EQ(file.value("name", ""), "Tour of the Ridge");
    ASSERT_EQ(file["stages"].size(), 2u);
    EXPECT_EQ(file["stages"][0].value("mapId", ""), "HighRidge");
    EXPECT_EQ(file["stages"][1].value("mapId", ""), "RidersParadise");
    // Entrants are written as plain rider ids and looked up one by one, so their order in the file
    // does not matter.
    const auto written = file["entrants"].get<std::vector<std::string>>();
    EXPECT_EQ(written.size(), entered);
    for (const char* rider : {"career-0", "career-1", "career-2"})
        EXPECT_NE(std::find(written.begin(), written.end(), rider), written.end()) << rider;
    // The store holds a copy of its own, not the editor's.
    const std::shared_ptr<Kelm::Race> stored = store->races.Get(id);
    ASSERT_TRUE(stored);
    // Compares the two pointers and not the contents: later edits on the screen must not reach the
    // stored race before a save.
    EXPECT_NE(stored, editor->race);
    EXPECT_TRUE(stored->created);
    EXPECT_EQ(stored->StageCount(), 2);
}

// Each table sorts by its columns' values: the races by type name, the start list by team
// (teamless riders first), the stages by one lap's length whatever their laps.
TEST_F(RaceEditor, TheTablesSortByTheirColumns) {
    // Puts a race straight into the store, marked as created, without going through the editor.
    // The returned pointer lets a call set one more flag afterwards, as for Hidden and Disabled,
    // which must both be missing from the rows.
    const auto add = [&](const std::string& id, Kelm::RaceTypes type, const std::string& name) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = id;
        race->name = name;
        race->type = type;
        race->created = true;
        store->races.Set(id, race);
        return race;
    };
    // Hides the races that are already in the store, so the expected lists need to name just the
    // ones added here.
    for (const auto& [id, race] : store->races)
        race->hideFromCalendar = true;
    add("b", Kelm::RaceTypes::StageRace, "Bravo");
    add("a", Kelm::RaceTypes::OneDayRace, "Alpha");
    add("c", Kelm::RaceTypes::Stage, "Charlie");
    add("h", Kelm::RaceTypes::OneDayRace, "Hidden")->hideFromCalendar = true;
    add("d", Kelm::RaceTypes::OneDayRace, "Disabled")->disabled = true;
    start->ShowMenu("Races");
    Frames();
    auto& races = *start->GetMenu("Races")->GetComponent<UIRacesMenu>();
    const auto names = [](const std::vector<std::shared_ptr<Kelm::Race>>& rows) {
        std::vector<std::string> out;
        for (const auto& race : rows)
            out.push_back(race->name);
        return out;
    };
    // The second value is true for ascending. By type name, "One Day Race" comes before "Stage"
    // and "Stage" before "Stage Race", which gives Alpha, Charlie, Bravo.
    EXPECT_EQ(names(races.Rows({"type", true})),
              (std::vector<std::string>{"Alpha", "Charlie", "Bravo"}));
    EXPECT_EQ(names(races.Rows({"name", false})),
              (std::vector<std::string>{"Charlie", "Bravo", "Alpha"}));

    auto teamless = AddRider("free-1", "Ana", "Solo", "", 0);
    // Given in an order that is neither ascending nor descending by team, so an unsorted result
    // cannot pass.
    const std::vector<std::shared_ptr<Kelm::Rider>> riders{coast[0], teamless, alpine[0]};
    const auto ids = [](const std::vector<std::shared_ptr<Kelm::Rider>>& rows) {
        std::vector<std::string> out;
        for (const auto& rider : rows)
            out.push_back(rider->id);
        return out;
    };
    // An empty team sorts before any name, so the rider without a team leads, followed by alpine
    // and coast.
    EXPECT_EQ(ids(UIRaceEntrantsMenu::Sorted(riders, {"team", true})),
              (std::vector<std::string>{"free-1", "alpine-0", "coast-0"}));
    // A column the table does not know leaves the riders in the order they were given.
    EXPECT_EQ(ids(UIRaceEntrantsMenu::Sorted(riders, {"unknown", true})), ids(riders));
    EXPECT_EQ(ids(UIEnterRaceMenu::Sorted(career, {"name", false})),
              (std::vector<std::string>{"career-2", "career-1", "career-0"}));

    // Built locally and never stored: Order works on the race it is passed and returns stage
    // indices, not stages.
    Kelm::Race tour;
    tour.type = Kelm::RaceTypes::StageRace;
    Kelm::RaceStage longer = Vendor::NewRaceStage(Engine::DateTime::UtcNow());
    longer.mapId = "HighRidge";
    longer.routeId = "HighRidge-Flat";
    // Dated a day later than the first, so the stages stand as 0 for the High Ridge route and 1
    // for the circuit.
    Kelm::RaceStage laps = Vendor::NewRaceStage(Engine::DateTime::UtcNow().AddDays(1));
    laps.routeId = circuit->id;
    laps.laps = 50;  // fifty laps of the short road, still one lap's length to the sort
    tour.AddStage(longer);
    tour.AddStage(laps);
    const float flat = store->maps.Get("HighRidge")->routes.Get("HighRidge-Flat")->LengthKm();
    // Guards the premise of the next check. If the flat route were not the longer one, an
    // ascending sort by length would not have to swap the stages.
    ASSERT_GT(flat, circuit->LengthKm());
    EXPECT_EQ(UIStagesMenu::Order(tour, {"length", true}), (std::vector<std::size_t>{1, 0}));
    // Descending by stage number turns 0, 1 into 1, 0 whatever the lengths are.
    EXPECT_EQ(UIStagesMenu::Order(tour, {"stage", false}), (std::vector<std::size_t>{1, 0}));
}

// The route buttons of the race editor and the stage editor open the route picker on their
// map, with their route marked; a row answers the screen, a circuit is refused for a time
// trial, and each refuses to open the picker without a map.
TEST_F(RaceEditor, TheRaceAndStageEditorsChooseTheirRoutesThroughThePicker) {
    NewRace("Ridge Day", "One Day Race");
    harness.Click(Race("Panel/TabButtons/TabMap"));
    Frames();
    const std::string raceRoute = Race("Panel/Tabs/Map/Button_Route");
    // A new race may already have a map. It is cleared together with its route, so that the button
    // is pressed with no map chosen.
    if (editor->race->map()) {
        editor->race->mapId.clear();
        editor->race->routeId.clear();
    }
    ASSERT_TRUE(harness.Click(raceRoute));
    Frames();
    EXPECT_EQ(NoticeText(), "Please select a map for this race first");
    EXPECT_FALSE(start->IsMenuShowing("RoutePicker"));
    CloseDialogs();
    PickMap(Race("Panel/Tabs/Map/Button_Map"), "Riders Paradise");
    ASSERT_TRUE(harness.Click(raceRoute));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("RoutePicker"));
    EXPECT_EQ(harness.TextOf("UIStart/RoutePicker/Panel/Title"), "Riders Paradise - Routes");
    // No route has been picked by hand yet, so the row expected to be marked is the map's default
    // route.
    Engine::GameObject* marked =
        RowWith(PickerRows, "Name", store->maps.Get("RidersParadise")->GetDefaultRoute()->name);
    ASSERT_NE(marked, nullptr);
    EXPECT_TRUE(
        marked->transform.Find("Selected")->gameObject->GetComponent<Engine::Image>()->Enabled());
    // Closed without a choice, so that the route is then picked from the button onwards.
    start->HideMenu("RoutePicker");
    Frames();
    PickRoute(raceRoute, circuit->name);
    EXPECT_EQ(editor->race->routeId, circuit->id);
    // A time trial cannot take the circuit.
    editor->race->format = Kelm::RaceFormat::IndividualTimeTrial;
    // Set to another route first. The race still held the circuit from the pick above, and then a
    // refused pick and an accepted one would leave the same id.
    editor->race->routeId = "RidersParadise-Short";
    PickRoute(raceRoute, circuit->name);
    EXPECT_EQ(NoticeText(), Vendor::TTCircuitError);
    EXPECT_EQ(editor->race->routeId, "RidersParadise-Short");
    CloseDialogs();

    // The stage editor, on a stage race's new stage.
    NewRace("Tour of the Ridge", "Stage Race");
    harness.Click(Race("Panel/TabButtons/TabStages"));
    Frames();
    ASSERT_TRUE(harness.Click(Race("Panel/Tabs/Stages/ButtonNewStage")));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("Stage"));
    // Stage() gives access to the stage being edited, so clearing it here puts the screen in the
    // same state without a map as the race above.
    stageEditor->Stage().mapId.clear();
    stageEditor->Stage().routeId.clear();
    ASSERT_TRUE(harness.Click(Stage("Panel/Map/Button_Route")));
    Frames();
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(NoticeText(), "Please select a map for this stage first");
    EXPECT_FALSE(start->IsMenuShowing("RoutePicker"));
    CloseDialogs();
    PickMap(Stage("Panel/Map/Button_Map"), "Riders Paradise");
    PickRoute(Stage("Panel/Map/Button_Route"), circuit->name);
    EXPECT_EQ(stageEditor->Stage().routeId, circuit->id);
    // The picker returns to the stage editor that opened it and not to the race editor beneath.
    EXPECT_TRUE(start->IsMenuShowing("Stage"));
}
