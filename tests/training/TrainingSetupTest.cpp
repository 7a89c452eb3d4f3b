// The training set-up screen: reached from the dashboard, its defaults from the career team,
// the rules of the rider and the companions, the conditions, and the start checks in order.
#include <string>
#include <vector>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "TrainingFixture.h"
#include "support/TrainerPairing.h"

namespace {

using RiderPtr = std::shared_ptr<Kelm::Rider>;

// Fixture for the set-up screen. Its tests work the screen by harness clicks and typed text, then
// read the labels back, or the fields of training where no label shows the value. Riders are added
// to the store before OpenFromDashboard, because opening the screen is what picks the default
// rider and companions.
class TrainingSetup : public TrainingFixture {
protected:
    static constexpr const char* CompanionRows =
        "UIStart/Training/Panel/Tabs/Companions/Riders/Panel/Riders/Content";
    static constexpr const char* RiderRows =
        "UIStart/Training/Panel/Tabs/Rider/Riders/Panel/Riders/Content";

    // An ASSERT in a void helper leaves just the helper, so a failure here is recorded but the
    // calling test runs on.
    void OpenFromDashboard() {
        ASSERT_TRUE(harness->Click("UIStart/Dashboard/Panel/ButtonTraining"));
        Frames();
        ASSERT_TRUE(start->IsMenuShowing("Training"));
    }
    std::string Amount() const {
        return harness->TextOf(Training("Panel/CompanionsSelected/Amount"));
    }
    // Goes by opacity: the box counts as hidden once it is fully transparent, whatever its active
    // state.
    bool CompanionsBoxShown() const {
        return harness->Opacity(Training("Panel/CompanionsSelected")) > 0.0f;
    }
    // Taps a rider's row in a table after searching for his last name, as a player finds him.
    void TapInTable(const char* tab, const char* rows, const RiderPtr& rider) {
        // The typed name stays in the search field after the tap. A test that then wants the
        // unfiltered table has to clear the field, as the companions test does with ClearButton.
        Retype(Training(std::string("Panel/Tabs/") + tab + "/InputFieldRider"), rider->lastName);
        Frames(1);
        // Rows show the capitalised form of the name, while the notices and questions use
        // FullNameNatural, so the two are not interchangeable in these tests.
        Engine::GameObject* row = RowWith(rows, "Name", rider->FullNameNaturalCapped());
        ASSERT_NE(row, nullptr) << rider->lastName;
        ASSERT_TRUE(row->GetComponent<Engine::Button>()->Press());
        Frames(2);
    }
};

}  // namespace

TEST_F(TrainingSetup, TheDashboardOpensItWithTheCareerTeamAsRiderAndCompanions) {
    std::vector<RiderPtr> team = CareerTeamOf("eight", 8);
    OpenFromDashboard();
    EXPECT_EQ(training->selectedRider, team[0]);
    // Vectors compare element by element, so this fixes the order as well: of eight riders, index
    // 0 rides and indexes 1 to 7 follow as companions in team order.
    EXPECT_EQ(training->selectedCompanions, std::vector<RiderPtr>(team.begin() + 1, team.end()));
    EXPECT_EQ(Amount(), "7 companions");
    EXPECT_EQ(harness->TextOf(Training("Panel/RiderSelected/FullName")),
              team[0]->FullNameNaturalCapped());
    EXPECT_GT(harness->Opacity(Training("Panel/RiderSelected")), 0.0f);
    // The companions table lists the companions and hides the rider.
    Frames(2);
    std::vector<std::string> listed = Column(CompanionRows, "Name");
    EXPECT_EQ(listed.size(), 7u);
    for (const std::string& name : listed)
        EXPECT_NE(name, team[0]->FullNameNaturalCapped());
    // With nothing typed in its search field, the rider table holds one row, the chosen rider, and
    // not the whole store.
    EXPECT_EQ(Column(RiderRows, "Name"),
              std::vector<std::string>{team[0]->FullNameNaturalCapped()});
    // The default map, its default route, nine o'clock and the weather options.
    ASSERT_TRUE(training->selectedMap);
    EXPECT_EQ(training->selectedMap->id, "RidersParadise");
    EXPECT_EQ(training->selectedRoute, training->selectedMap->GetDefaultRoute());
    EXPECT_EQ(harness->TextOf(Training("Panel/Tabs/Map/Name")), training->selectedMap->name);
    // rfind with position 0 can match at the start alone, so this is a "starts with" check: the
    // label must open with the route's name and " - ", and what follows is left open.
    EXPECT_EQ(harness->TextOf(Training("Panel/Tabs/Map/Route"))
                  .rfind(training->selectedRoute->name + " - ", 0),
              0u);
    EXPECT_EQ(harness->TextOf(Training("Panel/Tabs/Conds/HHMM")), "09:00");
    std::vector<std::string> weathers;
    for (const auto& option :
         harness->Get<Engine::Dropdown>(Training("Panel/Tabs/Conds/WeatherDropdown")).options)
        weathers.push_back(option.text);
    EXPECT_EQ(weathers, (std::vector<std::string>{"Random", "Clear", "Rain", "Snow"}));
    // The back button returns to the dashboard.
    ASSERT_TRUE(harness->Click(Training("Panel/ButtonBack")));
    Frames();
    EXPECT_TRUE(start->IsMenuShowing("Dashboard"));
}

// The count runs 14, then 9 after five removals, 10 with the outsider, and 9 again once the
// outsider becomes the rider. The limit of 10 applies to adding by tap, not to the defaults.
TEST_F(TrainingSetup, CompanionsAreLimitedToTenByHandAndNeverTheRider) {
    std::vector<RiderPtr> team = CareerTeamOf("fifteen", 15);
    AddTeam("other");
    const RiderPtr outsider = AddRider("other-1", "Bo", "Outsider", "other");
    OpenFromDashboard();
    EXPECT_EQ(Amount(), "14 companions") << "no limit on the defaults";
    ASSERT_TRUE(harness->Click(Training("Panel/TabButtons/TabCompanions")));
    Frames(2);
    TapInTable("Companions", CompanionRows, outsider);
    EXPECT_EQ(NoticeText(), "You can not select more than 10 companions");
    CloseDialogs();
    // The ridden rider is refused with his natural name.
    training->OnCompanionClicked(team[0]);
    Frames(2);
    EXPECT_EQ(NoticeText(), "You are riding as " + team[0]->FullNameNatural());
    CloseDialogs();
    // Tapping a companion asks before removing him.
    for (int i = 1; i <= 5; ++i) {
        training->OnCompanionClicked(team[static_cast<std::size_t>(i)]);
        Frames(2);
        ASSERT_EQ(ConfirmText(), "Remove " + team[static_cast<std::size_t>(i)]->FullNameNatural() +
                                     " from companions?");
        ui->ConfirmChoice();
        Frames(2);
    }
    EXPECT_EQ(Amount(), "9 companions");
    // The same tap that was refused at 14 goes through at 9, and the new companion is appended at
    // the end of the list.
    TapInTable("Companions", CompanionRows, outsider);
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(Amount(), "10 companions");
    EXPECT_EQ(training->selectedCompanions.back(), outsider);
    // team[1] was removed in the loop above, so this click is an attempt to add him, not a
    // removal. It is refused at exactly 10, which makes 10 the largest count reachable by hand.
    training->OnCompanionClicked(team[1]);
    Frames(2);
    EXPECT_EQ(NoticeText(), "You can not select more than 10 companions");
    CloseDialogs();

    // A companion chosen as the rider leaves the companions and the companions table.
    ASSERT_TRUE(harness->Click(Training("Panel/TabButtons/TabRider")));
    Frames(2);
    TapInTable("Rider", RiderRows, outsider);
    EXPECT_EQ(training->selectedRider, outsider);
    // 10 less the outsider is 9: the former rider, team[0], is not moved into the companions in
    // exchange, or the count would still be 10.
    EXPECT_EQ(Amount(), "9 companions");
    ASSERT_TRUE(harness->Click(Training("Panel/Tabs/Rider/InputFieldRider/ClearButton")));
    Frames(1);
    EXPECT_EQ(Column(RiderRows, "Name"),
              std::vector<std::string>{outsider->FullNameNaturalCapped()});
    ASSERT_TRUE(harness->Click(Training("Panel/TabButtons/TabCompanions")));
    Frames(2);
    // The search would bring up the outsider's row if the table still offered him, so a missing
    // row means he is held back as the rider.
    Retype(Training("Panel/Tabs/Companions/InputFieldRider"), outsider->lastName);
    Frames(1);
    EXPECT_EQ(RowWith(CompanionRows, "Name", outsider->FullNameNaturalCapped()), nullptr);

    // Down to one companion: no plural; none: the box goes.
    training->selectedCompanions.resize(1);
    training->OnShowMenuTraining();
    EXPECT_EQ(Amount(), "1 companion");
    EXPECT_TRUE(CompanionsBoxShown());
    training->selectedCompanions.clear();
    training->OnShowMenuTraining();
    EXPECT_FALSE(CompanionsBoxShown());
}

TEST_F(TrainingSetup, ConditionsFollowTheirControls) {
    AddRider("solo-1", "Solo", "Rider", "");
    OpenFromDashboard();
    ASSERT_TRUE(harness->Click(Training("Panel/TabButtons/TabConds")));
    Frames(2);
    // Times are seconds since midnight: 45900 / 3600 is 12.75 hours, so 12:45. The upper end,
    // 86400, is a full day and reads 00:00, not 24:00.
    struct Clock {
        int seconds;
        const char* text;
    } clocks[] = {{32400, "09:00"}, {45900, "12:45"}, {86400, "00:00"}};
    for (const Clock& c : clocks) {
        // This goes from the value to the screen: SetupConds writes the label from timeOfDay. The
        // slider below goes the other way.
        training->timeOfDay = c.seconds;
        training->SetupConds();
        EXPECT_EQ(harness->TextOf(Training("Panel/Tabs/Conds/HHMM")), c.text) << c.seconds;
    }
    // The fraction is dropped, giving 45930. That is 12:45:30, and the label cuts the seconds off
    // instead of rounding up to 12:46.
    harness->SetSlider(Training("Panel/Tabs/Conds/SliderTime"), 45930.7f);
    EXPECT_EQ(training->timeOfDay, 45930);
    EXPECT_EQ(harness->TextOf(Training("Panel/Tabs/Conds/HHMM")), "12:45");

    harness->PickDropdown(Training("Panel/Tabs/Conds/WeatherDropdown"), "Rain");
    EXPECT_EQ(training->weather, Kelm::Weather::Rain);
    harness->PickDropdown(Training("Panel/Tabs/Conds/DisciplineDropdown"), "Time Trial");
    EXPECT_EQ(training->selectedDiscipline, Kelm::Discipline::TimeTrial);
    harness->PickDropdown(Training("Panel/Tabs/Conds/DisciplineDropdown"), "Road");
    EXPECT_EQ(training->selectedDiscipline, Kelm::Discipline::Road);
    // A label that matches no discipline gives an empty result, not a default one.
    EXPECT_FALSE(UITrainingMenu::DisciplineOf("Track"));

    // Where low equals high the speed must be exactly that number; where they are 0 and 20 it is
    // drawn at random. Angles are degrees clockwise from north, so East is 90 and North West 315.
    struct Wind {
        const char* speed;
        const char* direction;
        float low, high, angle;
    } winds[] = {
        {"60", "East", 60, 60, 90},         // lowered only when the ride starts
        {"-5", "North West", -5, -5, 315},  // passed as typed
        {"12.5", "South", 12.5f, 12.5f, 180}, {"", "North", 0, 20, 0},  // random below 20
        {"fast", "West", 0, 20, 270},                                   // not a number: random too
    };
    for (const Wind& w : winds) {
        SCOPED_TRACE(w.speed);
        harness->PickDropdown(Training("Panel/Tabs/Conds/WindDirDropdown"), w.direction);
        Retype(Training("Panel/Tabs/Conds/InputFieldWindSpeed"), w.speed);
        EXPECT_GE(training->windSpeed, w.low);
        EXPECT_LE(training->windSpeed, w.high);
        // A high of 20 marks the random rows, whose range leaves out 20 itself; the check above
        // would still let it pass.
        if (w.high == 20)
            EXPECT_LT(training->windSpeed, 20);
        EXPECT_FLOAT_EQ(training->windAngle, w.angle);
    }
    harness->PickDropdown(Training("Panel/Tabs/Conds/WindDirDropdown"), "Random");
    EXPECT_GE(training->windAngle, 0);
    EXPECT_LT(training->windAngle, 360);
}

// Each round starts from a complete choice and spoils one thing, so the notice can come from that
// one check. The power source comes last, and it asks a question where the others refuse.
TEST_F(TrainingSetup, TheStartChecksStopAtTheFirstFailingOneWithItsMessage) {
    const RiderPtr solo = AddRider("check-1", "Cleo", "Checks", "");
    const std::shared_ptr<Kelm::Workout> empty = AddWorkout("w-empty", "Empty", {});
    const std::shared_ptr<Kelm::Workout> still = AddWorkout("w-still", "Still", {0, 0});
    OpenFromDashboard();
    // Copies are kept because the cases reset the selected map and route, and each round has to
    // put them back.
    const auto map = training->selectedMap;
    const auto route = training->selectedRoute;
    World* world = World::Instance();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string notice;
    } cases[] = {
        {"no map", [&] { training->selectedMap.reset(); }, "Please select a map first"},
        {"no route", [&] { training->selectedRoute.reset(); }, "Please select a route first"},
        {"no rider", [&] { training->selectedRider.reset(); }, "Please select a rider first"},
        {"a workout without blocks", [&] { training->selectedWorkout = empty; },
         UITrainingMenu::EmptyWorkoutNotice},
        {"a workout of no length", [&] { training->selectedWorkout = still; },
         UITrainingMenu::EmptyWorkoutNotice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        training->selectedMap = map;
        training->selectedRoute = route;
        training->selectedRider = solo;
        // "No Workout" is a valid choice and not an empty workout: with it the start gets past the
        // workout check, as the power source question further down shows.
        training->selectedWorkout = std::make_shared<Kelm::Workout>(Kelm::Workout::NoWorkout());
        c.arrange();
        ASSERT_TRUE(harness->Click(Training("Panel/ButtonStart")));
        Frames(2);
        EXPECT_EQ(NoticeText(), c.notice);
        // A failed check must end the start: no question may follow the notice, and no session may
        // exist.
        EXPECT_FALSE(ConfirmShown());
        EXPECT_FALSE(world->Session());
        CloseDialogs();
    }
    // Without a map nothing below it is looked at: the map notice, not the rider's.
    training->selectedMap.reset();
    // The last round left the workout of no length selected, so the map, the rider and the workout
    // are all wrong here and the order alone decides which notice appears.
    training->selectedRider.reset();
    ASSERT_TRUE(harness->Click(Training("Panel/ButtonStart")));
    Frames(2);
    EXPECT_EQ(NoticeText(), "Please select a map first");
    CloseDialogs();

    // Everything chosen but no power source: a question; no leaves the screen as it was. A
    // heart-rate monitor is no power source.
    training->selectedMap = map;
    training->selectedRider = solo;
    training->selectedWorkout = std::make_shared<Kelm::Workout>(Kelm::Workout::NoWorkout());
    // Both roles are emptied before the monitor is paired, so the question does not depend on a
    // device left connected in either.
    for (auto role : {Kelm::Bluetooth::ServiceType::Power, Kelm::Bluetooth::ServiceType::Speed})
        Vendor::Bluetooth->SetConnectedDevice(role, nullptr);
    ASSERT_TRUE(PairDevice(*runtime, *Vendor::Bluetooth->Component,
                           Kelm::Bluetooth::ServiceType::Heartrate));
    ASSERT_TRUE(harness->Click(Training("Panel/ButtonStart")));
    Frames(2);
    // If the question is missing, the notice text is printed, which tells which earlier check
    // stopped the start.
    ASSERT_TRUE(ConfirmShown()) << NoticeText();
    EXPECT_EQ(ConfirmText(),
              "You have not paired a power source. Are you sure you want to continue without it? "
              "Your avatar may not be able to move.");
    ui->DenyChoice();
    Frames(2);
    EXPECT_FALSE(world->Session());
    EXPECT_TRUE(start->IsMenuShowing("Training"));
    // The Bluetooth object is reached through Vendor and not through the fixture, so the monitor
    // is disconnected here to leave nothing paired behind.
    Vendor::Bluetooth->SetConnectedDevice(Kelm::Bluetooth::ServiceType::Heartrate, nullptr);
}
