// The race set-up screen in the booted game: its start checks, the numbers typed into it, the
// entrants and the ridden rider, and a quick race set up with the map picker and started.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RaceSetupFixture.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/UI/Menus/RaceScreens.h"
#include "Scripts/UI/Menus/UIMapPicker.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "Scripts/World/SessionRacing.h"

namespace {

// Opens the quick race on top of the fixture's start menu, so each test below begins on the set-up
// screen with a race to edit.
class RaceSetup : public RaceSetupFixture {
protected:
    void SetUp() override {
        RaceSetupFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the next line could call through a null `racing`.
        if (HasFatalFailure())
            return;
        racing->ShowQuickRaceTap();
        Frames();
    }
    // Looks the race up on each call instead of keeping a reference, so it follows whatever race
    // the screen holds now. It needs a race to be there: a screen that has just been rebuilt has
    // none until it is shown.
    Kelm::Race& Race() { return *racing->race; }
    static constexpr const char* RouteButton = "Panel/Tabs/Map/Button_Route";
    // Replaces the entrants by writing ids straight into the race. This goes round the screen's
    // toggle and its rules, so a test can set up a line-up the screen itself might refuse.
    void Enter(const std::vector<std::shared_ptr<Kelm::Rider>>& riders) {
        Race().entrants.clear();
        for (const auto& rider : riders)
            Race().entrants.push_back(rider->id);
    }
};

}  // namespace

TEST_F(RaceSetup, AQuickRaceStartsOnTheDefaultMapAsANewRoad) {
    EXPECT_EQ(Race().name, "Quick Race");
    EXPECT_EQ(Race().mapId, "RidersParadise");
    // The expected route is read from the map, so the test holds whichever route the map's records
    // name as the default.
    EXPECT_EQ(Race().routeId, store->maps.Get("RidersParadise")->GetDefaultRoute()->id);
    EXPECT_EQ(Race().laps, 1);
    EXPECT_EQ(Race().format, Kelm::RaceFormat::Road);
    EXPECT_FALSE(racing->IsPresetRace());
    // The time of day is not a separate default: it has to agree with the one worked out from the
    // race's date.
    EXPECT_EQ(racing->timeOfDay, UIRacingMenu::TimeOfDayOf(Race().date));
    EXPECT_TRUE(start->IsMenuShowing("Racing"));
    EXPECT_EQ(harness.TextOf(At("Panel/Title")), "Quick Race");
    EXPECT_EQ(harness.TextOf(At("Panel/EntrantsSelected/Amount")), "0 racers");
    EXPECT_TRUE(harness.IsShown(At("Panel/Tabs/Format")));  // the default tab
    EXPECT_TRUE(harness.IsInteractable(At("Panel/Tabs/Format/Button_ITT")));
}

// Check i stops the start even while every later check would fail too: the breakers are
// applied from the last check to check i, so an earlier check's state wins where two touch
// the same field.
TEST_F(RaceSetup, TheStartChecksStopAtTheFirstFailingOneWithItsMessage) {
    // One start check: the message it shows, whether that comes as a question in Confirm or as a
    // plain Notice, and the change that makes it fail.
    struct Check {
        std::string message;
        bool confirm;
        std::function<void()> breakIt;
    };
    // The order of this list is the order in which StartRacing must test. Several breakers write
    // the same field: the entrants are set by the third, fourth and last, the route by the second
    // and seventh. A new check belongs at its place in that order, not simply at the end.
    const std::vector<Check> checks{
        {"Please select a map first", false, [this] { Race().mapId = "Atlantis"; }},
        {"Please select a route first", false, [this] { Race().routeId = "Nowhere"; }},
        {"Please select more than one entrant", false, [this] { Enter({career[0]}); }},
        {"Please select more than one entrant from your team", false,
         [this] {
             // Two alpine riders are enough for the check before this one, but none of them is
             // from the career team, which a challenge race asks for.
             Race().Challenge = std::make_shared<Kelm::Career::Challenge>();
             Enter({alpine[0], alpine[2]});
         }},
        {"Essential content must be downloaded before playing", false,
         [this] {
             // The fixture destroyed the booted manager, so this check passes until a new one is
             // created here that reports its content as not ready.
             Engine::Handle<Engine::GameObject> holder = runtime.CreateObject("Assets");
             holder->AddComponent<RemoteAssetManager>()->isRemoteAssetsReady = false;
         }},
        {"You have not paired a power source. Are you sure you want to continue without it? Your "
         "avatar may not be able to move.",
         true, [this] { racing->selectedRider = career[0]; }},
        {Vendor::TTCircuitError, false,
         [this] {
             // Set on the race directly, because the screen refuses to combine a time trial with a
             // circuit when either is chosen by tapping.
             Race().format = Kelm::RaceFormat::IndividualTimeTrial;
             Race().routeId = circuit->id;
         }},
        {"You haven't added any rivals to the entrants list. Do you want us to add some "
         "automatically?",
         true,
         [this] {
             // Both riders are from the player's own team, so the race has enough entrants and yet
             // no rival.
             Enter({career[0], career[1]});
         }},
    };
    for (std::size_t first = 0; first < checks.size(); ++first) {
        SCOPED_TRACE("check " + std::to_string(first + 1));
        // Each pass needs a fresh race. The map "Atlantis" from the first pass or the ridden rider
        // from the sixth would otherwise stop a later pass at the wrong check.
        racing->ShowQuickRaceTap();
        // A line-up that passes every entrant check: two riders of the career team and one rival.
        // Only the breakers applied next make the start fail.
        Enter({career[0], career[1], alpine[0]});
        // Counts down to `first` inclusive. With eight checks and `first` at 5 the body runs for
        // 7, 6 and 5; with `first` at 0 the comparison ends the loop before the wrapped unsigned
        // index is used.
        for (std::size_t i = checks.size(); i-- > first;)
            checks[i].breakIt();
        racing->StartRacing();
        Frames();
        EXPECT_EQ(checks[first].confirm ? ConfirmText() : NoticeText(), checks[first].message);
        EXPECT_EQ(checks[first].confirm ? ConfirmShown() : NoticeShown(), true);
        // Notice or question, the start has to be held back: no race may be under way while the
        // message is up.
        EXPECT_FALSE(World::Instance()->InGame());
        CloseDialogs();
        // Removes the manager that the content breaker made. If it stayed, the passes for the
        // later checks would stop at the download message.
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        Frames();
    }
}

TEST_F(RaceSetup, TypedNumbersAreTakenWholeAndInRangeOrRefused) {
    struct Case {
        const char* field;
        const char* typed;
        bool accepted;
        float value;  // what the screen holds afterwards
    };
    // The rows run in order on one screen, so a refused row expects the value of the last accepted
    // one: "50" and "20000" both leave the 10000 typed before them, and "60" leaves the wind at
    // 48. Moving a row can change what its neighbours must expect.
    const std::vector<Case> cases{
        {UIRacingMenu::RuninInputPath, "500", true, 500.0f},
        {UIRacingMenu::RuninInputPath, "120", true, 120.0f},
        {UIRacingMenu::RuninInputPath, "10000", true, 10000.0f},
        {UIRacingMenu::RuninInputPath, "50", false, 10000.0f},
        {UIRacingMenu::RuninInputPath, "20000", false, 10000.0f},
        {UIRacingMenu::RuninInputPath, "300m", false, 10000.0f},
        {UIRacingMenu::RuninInputPath, " 300", false, 10000.0f},
        {UIRacingMenu::RuninInputPath, "NaN", false, 10000.0f},
        {UIRacingMenu::RuninInputPath, "1,500", false, 10000.0f},
        {UIRacingMenu::WindSpeedPath, "12.5", true, 12.5f},
        {UIRacingMenu::WindSpeedPath, "48", true, 48.0f},
        {UIRacingMenu::WindSpeedPath, "60", false, 48.0f},
        {UIRacingMenu::WindSpeedPath, "-3", false, 48.0f},
        {UIRacingMenu::WindSpeedPath, "Infinity", false, 48.0f},
        {UIRacingMenu::WindSpeedPath, "7 knots", false, 48.0f},
    };
    harness.Click(At("Panel/TabButtons/TabFormat"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.typed + "'");
        // Compares the contents of the paths, not the pointers. The result picks the tab, the
        // notice and the value to check for this row.
        const bool runin = std::string(c.field) == UIRacingMenu::RuninInputPath;
        harness.Click(At(runin ? "Panel/TabButtons/TabFormat" : "Panel/TabButtons/TabConds"));
        // Copied before typing, since SetText overwrites the text that a refusal must bring back.
        const std::string before = harness.Get<Engine::InputField>(At(c.field)).text;
        auto& field = harness.Get<Engine::InputField>(At(c.field));
        field.SetText(c.typed);
        // Plays the end of the edit, which is when the screen judges the text and either takes the
        // number or puts the old text back.
        field.onEndEdit.Invoke(field.text);
        Frames();
        EXPECT_EQ(NoticeShown(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(NoticeText(),
                      runin ? UIRacingMenu::RuninNotice : UIRacingMenu::WindSpeedNotice);
            EXPECT_EQ(field.text, before);  // the refused text is taken back
        }
        EXPECT_FLOAT_EQ(runin ? racing->RuininLengthInput() : racing->windSpeed, c.value);
        CloseDialogs();
    }
    // An empty wind field draws a speed for every refresh.
    auto& wind = harness.Get<Engine::InputField>(At(UIRacingMenu::WindSpeedPath));
    wind.SetText("");
    wind.onEndEdit.Invoke(wind.text);
    EXPECT_FALSE(NoticeShown());
    // The drawn speed differs from run to run, so only its range can be checked.
    EXPECT_GE(racing->windSpeed, 0.0f);
    EXPECT_LE(racing->windSpeed, UIRacingMenu::RandomWindSpeedLimit);
}

// One long walk through the screen in which later steps rely on earlier ones: the route left by
// the time trial part, and the rider chosen before the power buff is tried. Steps cannot be
// reordered freely.
TEST_F(RaceSetup, FormatsLapsAndTheRiddenRiderKeepTheirRules) {
    harness.Click(At("Panel/TabButtons/TabMap"));
    Frames();
    PickRoute(At(RouteButton), circuit->name);
    EXPECT_TRUE(harness.IsShown(At("Panel/Tabs/Map/Laps")));
    // The race starts at one lap, so all three taps are at the lower limit and must change
    // nothing.
    for (int tap = 0; tap < 3; ++tap)
        racing->RemoveLapTap();
    EXPECT_EQ(Race().laps, 1);
    racing->AddLapTap();
    racing->AddLapTap();
    EXPECT_EQ(Race().laps, 3);
    EXPECT_EQ(harness.TextOf(At("Panel/Tabs/Map/Laps/Laps")), "3");
    // Written directly to reach the upper limit without hundreds of taps; the next tap must not go
    // past it.
    Race().laps = 999;
    racing->AddLapTap();
    EXPECT_EQ(Race().laps, 999);

    // A time trial is refused on the circuit, and the Map tab is shown.
    racing->SelectFormatTap("IndividualTimeTrial");
    Frames();
    EXPECT_EQ(Race().format, Kelm::RaceFormat::Road);
    EXPECT_EQ(NoticeText(), Vendor::TTCircuitError);
    CloseDialogs();
    // A time trial on a point-to-point route, then the circuit is refused.
    harness.Click(At("Panel/TabButtons/TabMap"));
    PickRoute(At(RouteButton),
              store->maps.Get("RidersParadise")->routes.Get("RidersParadise-Short")->name);
    racing->SelectFormatTap("TeamTimeTrial");
    EXPECT_EQ(Race().format, Kelm::RaceFormat::TeamTimeTrial);
    harness.Click(At("Panel/TabButtons/TabMap"));
    PickRoute(At(RouteButton), circuit->name);
    // PickRoute passes even when the choice is refused, because the picker closes either way. The
    // unchanged route id and the notice show the refusal.
    EXPECT_EQ(Race().routeId, "RidersParadise-Short");
    EXPECT_EQ(NoticeText(), Vendor::TTCircuitError);
    CloseDialogs();

    // Entering through the table's toggle, the counter, and the ridden rider who stays in.
    racing->OnToggleEntrant(career[0]);
    EXPECT_EQ(harness.TextOf(At("Panel/EntrantsSelected/Amount")), "1 racer");
    // Selecting an entrant first asks a question; the rider is ridden once ConfirmChoice has
    // answered it.
    racing->OnSelectEntrant(career[0]);
    Frames();
    ASSERT_EQ(ConfirmText(), "Do you want to ride as Lene Kade0?");
    ui->ConfirmChoice();
    Frames();
    EXPECT_EQ(racing->GetSelectedRider(), career[0]);
    EXPECT_TRUE(harness.IsShown(At("Panel/RiderSelected")));
    // For an entered rider this toggle would normally take him out. The ridden rider is refused
    // with a notice instead.
    racing->OnToggleEntrant(career[0]);
    Frames();
    EXPECT_EQ(NoticeText(), "You are riding as Lene Kade0");
    EXPECT_TRUE(RaceScreens::IsEntrant(Race(), *career[0]));
    CloseDialogs();
    // The table's other way of removing an entrant must keep the ridden rider in as well.
    racing->OnSelectEntrantNegative(career[0]);
    EXPECT_TRUE(RaceScreens::IsEntrant(Race(), *career[0]));
    // Power buff needs a ridden rider and a power source.
    harness.Click(At("Panel/TabButtons/TabOptions"));
    // A rider is already ridden at this point, so the missing power source is what refuses the
    // slider. The multiplier and its label must both stay at zero.
    harness.SetSlider(At(UIRacingMenu::PowerBuffPath), 0.5f);
    Frames();
    EXPECT_EQ(NoticeText(), "Please connect a power source before using this setting.");
    EXPECT_EQ(racing->selfPowerMult, 0.0f);
    EXPECT_EQ(harness.TextOf(At(UIRacingMenu::PowerBuffLabelPath)), "Power buff: 0%");
    CloseDialogs();

    // The squad limit of an unranked race is five riders per team.
    for (int i = 0; i < 4; ++i)
        AddRider("alpine-extra-" + std::to_string(i), "Per", "Lund" + std::to_string(i), "alpine",
                 10);
    // Alpine now has eight riders, four from the fixture and four extra. All are offered, five get
    // in and the rest meet the notice. Just the number is checked, so the order of the store's
    // riders does not matter.
    for (const auto& [id, rider] : store->riders) {
        if (rider->teamId == "alpine")
            racing->OnSelectEntrantPositive(rider);
    }
    EXPECT_EQ(Race().GetTeamEntrants(*store->teams.Get("alpine")).size(), 5u);
    Frames();
    EXPECT_EQ(NoticeText(), "You can only enter up to 5 riders per team in this race");
}

// The two career riders keep the first places, so the pay comparison starts with the pair at
// indexes 2 and 3, both rivals. By salary alpine comes first with 5300, 5200 and 5000, then coast
// from 3300 down to 3000.
TEST_F(RaceSetup, AutomaticRivalsTakeASquadPerTeamWithOneCaptainEach) {
    Enter({career[0], career[1]});
    racing->AutoAddRivalsRace();
    const auto entrants = Race().Entrants();
    EXPECT_EQ(entrants.size(), 2u + 3u + 4u);  // alpine's second captain stays out
    for (const char* teamId : {"alpine", "coast"}) {
        SCOPED_TRACE(teamId);
        int captains = 0;
        for (const auto& rider : Race().GetTeamEntrants(*store->teams.Get(teamId)))
            captains += rider->role == Kelm::TeamRole::RoadCaptain ? 1 : 0;
        EXPECT_EQ(captains, 1);
    }
    // alpine[1] earns 5100 against alpine[0]'s 5000 and is still the captain left out, so pay
    // alone does not decide between two captains.
    EXPECT_FALSE(RaceScreens::IsEntrant(Race(), *alpine[1]));
    // After the riders entered before, best paid first.
    for (std::size_t i = 3; i < entrants.size(); ++i)
        EXPECT_GE(entrants[i - 1]->SalaryValue(), entrants[i]->SalaryValue()) << i;
}

// The player's way through the screen: the map picker, a route and laps, the riders, the start
// with the rivals added automatically, the race loaded and rolled out, and back.
TEST_F(RaceSetup, AQuickRaceSetUpOnTheScreenIsRiddenAndTheScreenComesBack) {
    harness.Click(At("Panel/TabButtons/TabMap"));
    ASSERT_TRUE(harness.Click(At("Panel/Tabs/Map/Button_Map")));
    Frames();
    ASSERT_TRUE(start->IsMenuShowing("MapPicker"));
    Engine::GameObject* highRidge =
        RowWith("UIStart/MapPicker/Panel/Maps/Content", "Name", "High Ridge");
    ASSERT_NE(highRidge, nullptr);
    EXPECT_NE(RowWith("UIStart/MapPicker/Panel/Maps/Content", "Name", "Riders Paradise"), nullptr);
    EXPECT_TRUE(highRidge->GetComponent<Engine::Button>()->Press());
    Frames();
    EXPECT_FALSE(start->IsMenuShowing("MapPicker"));
    EXPECT_TRUE(start->IsMenuShowing("Racing"));
    EXPECT_EQ(Race().mapId, "HighRidge");
    EXPECT_EQ(harness.TextOf(At("Panel/Tabs/Map/Name")), "High Ridge");
    EXPECT_TRUE(harness.Get<Engine::RawImage>(At("Panel/Tabs/Map/Image")).texture);
    // The route picker's answer, then laps on a circuit of the map.
    std::shared_ptr<Kelm::Map> map = store->maps.Get("HighRidge");
    // A copy, so that turning it into a circuit leaves the valley road as it was for the race
    // itself. It must be in the map's routes before the picker opens, or there is no row to press.
    auto loop = std::make_shared<Kelm::Route>(*map->routes.Get("HighRidge-Flat"));
    loop->id = "HighRidge-Loop";
    loop->name = "Valley Loop";
    loop->circuit = true;
    map->routes.Set(loop->id, loop);
    PickRoute(At(RouteButton), loop->name);
    ASSERT_TRUE(harness.IsShown(At("Panel/Tabs/Map/Laps")));
    ASSERT_TRUE(harness.Click(At("Panel/Tabs/Map/Laps/AddLap")));
    EXPECT_EQ(harness.TextOf(At("Panel/Tabs/Map/Laps/Laps")), "2");
    // Tests that the label starts with the route's name; what follows the dash is left open.
    EXPECT_EQ(harness.TextOf(At("Panel/Tabs/Map/Route")).rfind("Valley Loop - ", 0), 0u);
    // The race is ridden on the valley road itself; the laps stay on the race.
    PickRoute(At(RouteButton), map->routes.Get("HighRidge-Flat")->name);
    harness.Click(At("Panel/TabButtons/TabEntrants"));
    Frames();
    racing->OnToggleEntrant(career[0]);
    racing->OnToggleEntrant(career[1]);
    EXPECT_EQ(harness.TextOf(At("Panel/EntrantsSelected/Amount")), "2 racers");

    ASSERT_TRUE(harness.Click(At("Panel/ButtonStart")));
    Frames();
    ASSERT_EQ(ConfirmText(),
              "You haven't added any rivals to the entrants list. Do you want us to add some "
              "automatically?");
    // One answer does two things: it adds the rivals and goes on with the start that the question
    // had held back.
    ui->ConfirmChoice();
    Frames();
    World* world = World::Instance();
    // Holding the session here keeps it alive after QuitSession, as its race is shown on the
    // rebuilt screen at the end.
    std::shared_ptr<Kelm::SessionRacing> session = world->racingSession;
    ASSERT_TRUE(session);
    EXPECT_GT(Race().Entrants().size(), 2u);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded && !world->SceneLoading; }, 5000));
    EXPECT_EQ(session->players.size(), Race().Entrants().size());
    // The run-in was not edited, so it is the default 120, which the session stores divided by the
    // world's metre factor.
    EXPECT_FLOAT_EQ(session->runinLength, 120.0f / World::WorldMeterFactor);
    world->RollOut();
    // 120 steps of 0.05 come to 6 seconds of game time after the roll-out.
    for (int frame = 0; frame < 120; ++frame)
        runtime.Step(0.05f);
    EXPECT_TRUE(session->Started());

    world->QuitSession();
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->Unloading() && !world->InGame(); }, 5000));
    // Leaving the session and having the menus back are separate waits. Instance() is tested
    // before UI() because there may be no start menu yet while the scene loads.
    ASSERT_TRUE(RunFramesUntil(runtime, [&] {
        return UIStart::Instance() != nullptr && UIStart::Instance()->UI() != nullptr;
    }));
    Frames();
    CloseDialogs();
    // The menus came back as a new scene: the set-up screen is a new object that builds itself
    // from nothing, first as a quick race when shown by name, then on the race just ridden.
    start = UIStart::Instance()->UI();
    // The old `start` and `racing` point into the scene that was unloaded, so both are fetched
    // again before any further use.
    racing = start->GetMenu("Racing")->GetComponent<UIRacingMenu>().Get();
    ASSERT_NE(racing, nullptr);
    EXPECT_FALSE(racing->race);
    start->ShowMenu("Racing");
    Frames();
    ASSERT_TRUE(racing->race);
    EXPECT_EQ(harness.TextOf(At("Panel/Title")), "Quick Race");
    EXPECT_EQ(harness.TextOf(At("Panel/Tabs/Map/Name")), "Riders Paradise");
    // Hands the ridden race back to the screen and names the tab to open, so map, run-in and
    // entrants must now come from that race instead of the quick race's defaults.
    racing->ShowRaceTap(*session->race, "Calendar", "Map");
    Frames();
    EXPECT_TRUE(start->IsMenuShowing("Racing"));
    EXPECT_TRUE(harness.IsShown(At("Panel/Tabs/Map")));
    EXPECT_EQ(harness.TextOf(At("Panel/Tabs/Map/Name")), "High Ridge");
    EXPECT_EQ(harness.Get<Engine::InputField>(At(UIRacingMenu::RuninInputPath)).text, "120");
    EXPECT_EQ(harness.TextOf(At("Panel/EntrantsSelected/Amount")),
              RaceScreens::Counted(session->race->Entrants().size(), "racer"));
}
