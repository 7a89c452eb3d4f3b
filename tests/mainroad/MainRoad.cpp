/*
 * Plays the game through its own screens, from the splash to the end of the first career
 * challenge, and checks every screen on the way. Road owns the running game and the UI harness,
 * and the stage functions after it run in the order they are written, each starting on the screen
 * where the one before stopped. BuildTheTeam and ToTheRollout leave the team and the race session
 * in Road for the later stages. Settle and Wait advance game time in fixed steps, while Pump runs
 * frames against the wall clock for web replies, loading and the race. A failed fatal assertion
 * leaves only its own function.
 */
#include "mainroad/MainRoad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/Ingame/FastForward.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Menus/UICampaignRaceAchievedMenu.h"
#include "Scripts/UI/Menus/UIClassificationMenu.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Core/Time.h"
#include "engine/Services/Png.h"

namespace MainRoadWalk {

namespace {

constexpr const char* ConfirmYes = "GameUI/Confirm/Panel/Yes";
// Ends in a slash because callers append the name of the element they want, such as LaunchButton
// or StepName.
constexpr const char* CareerBox = "UIStart/DashboardCampaign/Panel/PanelLeft/Career/Box/";
constexpr const char* ClassificationPath = "GameUI/Classification/";
// Game seconds per frame for Settle and, below, for Wait. Their limits are rounded up to whole
// frames.
constexpr float SettleFrame = 0.2f;
constexpr float WaitFrame = 0.25f;

// Climbs to the root and puts each parent's name in front, giving the same slash-separated form
// that the tests use to address elements. It serves the failure messages.
std::string PathOf(const Engine::GameObject& object) {
    std::string path = object.name;
    for (const Engine::Transform* up = object.transform.Parent(); up != nullptr; up = up->Parent())
        path = up->gameObject->name + "/" + path;
    return path;
}
bool ListShown(Road& road) {
    return road.Global().IsMenuShowing(UIClassificationMenu::MenuName);
}

// The rows of a list, as the screen built them (its templates are not rows).
std::vector<Engine::GameObject*> RowsOf(Road& road, const std::string& content) {
    // The pointers belong to the scene and are good only until the screen rebuilds its list, so
    // SignRiders fetches the rows again for each rider.
    std::vector<Engine::GameObject*> rows;
    for (Engine::Transform* child : road.harness->Find(content).transform.Children())
        if (child->gameObject->ActiveInHierarchy())
            rows.push_back(child->gameObject);
    return rows;
}

// The wizard's staff step: the four roles a team needs, each recruited in the staff editor.
void RecruitStaff(Road& road) {
    // Expects the team editor to be open on its Staff tab, and returns there after each recruit,
    // ready for the next ButtonAdd.
    const std::string editor = "UIStart/Staff/Panel/";
    const std::pair<const char*, const char*> members[] = {{"Team Principal", "Berg"},
                                                           {"Soigneur", "Moll"},
                                                           {"Coach", "Rask"},
                                                           {"Sports Director", "Vind"}};
    for (const auto& [role, name] : members) {
        SCOPED_TRACE(role);
        road.Press("UIStart/Team/Panel/Tabs/Staff/ButtonAdd");
        ASSERT_TRUE(road.StartUI().IsMenuShowing("Staff"));
        road.harness->PickDropdown(editor + "RoleBox/DropdownRole", role);
        road.Type(editor + "IdentityBox/FirstNameInput", "Ola");
        road.Type(editor + "IdentityBox/LastNameInput", name);
        road.Press(editor + "ButtonSave");
        road.Press(ConfirmYes);
        // An editor that is still open means the save was refused; the notice text in the message
        // tells why.
        EXPECT_FALSE(road.StartUI().IsMenuShowing("Staff")) << road.NoticeText();
    }
}

// The wizard's riders step: free riders signed from the roster screen, each offered a little
// more than the salary the screen suggests so that the answer is yes.
void SignRiders(Road& road, std::size_t count) {
    // Expects the roster screen to be open already. Each round signs one rider and must end back
    // on that screen, where the next round looks again from the top.
    const std::string content = "UIStart/Roster/Panel/Riders/Panel/Riders/Content";
    const std::string offer = "UIStart/SignRider/Panel/";
    for (std::size_t signedUp = 0; signedUp < count; ++signedUp) {
        Engine::Button* sign = nullptr;
        for (Engine::GameObject* row : RowsOf(road, content)) {
            // Takes the first row that offers a ButtonAdd and passes over rows without one.
            if (Engine::Transform* add = row->transform.Find("ButtonAdd")) {
                sign = add->gameObject->GetComponent<Engine::Button>().Get();
                break;
            }
        }
        ASSERT_NE(sign, nullptr) << "no free rider to sign";
        ASSERT_TRUE(sign->Press());
        // Pressing the component directly skips Road::Press and its pause, so the frames for the
        // new menu are run here.
        road.Settle(0.6f);
        ASSERT_TRUE(road.StartUI().IsMenuShowing("SignRider"));
        const int suggested = std::atoi(
            road.harness->Get<Engine::InputField>(offer + "SalaryBox/Offer").text.c_str());
        // Whole-number division comes first, so the offer is 120 for each full hundred: a
        // suggested 1250 becomes 12 * 120 = 1440.
        road.Type(offer + "SalaryBox/Offer", std::to_string(suggested / 100 * 120));
        road.Press(offer + "ButtonOffer");
        road.Press(ConfirmYes);
        // The rider answers after a few seconds of thought.
        const bool answered =
            road.Wait([&] { return !road.Global().IsMenuShowing("LoadingMini"); }, 10.0f);
        road.Settle(0.6f);
        // The loading screen also goes away on a refusal, so the contract screen must be there
        // too.
        ASSERT_TRUE(answered && road.StartUI().IsMenuShowing("CompleteContract"))
            << road.NoticeText();
        road.Press("UIStart/CompleteContract/Panel/ButtonPay");
        road.CloseNotice();
    }
}

// The career dashboard opens windows over itself on purpose, a moment after it shows: the
// beginner goals (once a run, ticking what the career has achieved) and the report of the
// riders' fitness and fatigue once the career clock has changed them. Each is read and put
// away with its own Close.
void CloseDashboardWindows(Road& road) {
    // Looking at once would miss windows that open later and would leave them lying over the
    // dashboard. The pause is eight frames of 0.2 seconds.
    road.Settle(1.6f);
    for (const char* window : {"BeginnerGoals", "FitnessFatigue"}) {
        // Either window may be absent, for example the goals on a second visit in the same run, so
        // a missing one is skipped and not reported.
        if (!road.StartUI().IsMenuShowing(window))
            continue;
        ASSERT_TRUE(road.Step(window, true));
        road.Press(std::string("UIStart/") + window + "/Panel/ButtonClose");
        EXPECT_FALSE(road.StartUI().IsMenuShowing(window));
    }
    EXPECT_EQ(road.Menu(), "DashboardCampaign");
    ASSERT_TRUE(road.Step("dashboard", !road.StartUI().IsMenuShowing("BeginnerGoals") &&
                                           !road.StartUI().IsMenuShowing("FitnessFatigue")));
}

}  // namespace

Road::Road(Device& device) : device(device) {
    // Both variables are set before the game starts, so they are in place whenever it reads them.
    // setenv copies the text, so the temporary string may go afterwards.
    setenv("TAVRIN_WEB_URL", device.service.BaseUrl().c_str(), 1);
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    started = game.Start(960, 540);
    // Leaves the harness unset when the game does not start. Splash therefore asserts booted
    // before it touches anything else.
    if (!started)
        return;
    game.runtime->Scenes().loadLatencyFrames = 0;
    harness = std::make_unique<Engine::UITestHarness>(*game.runtime);
    booted = GameBoot::Boot(*game.runtime);
    // The content pass has its own notices and its own tests.
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        game.runtime->Destroy(*assets);
    Settle();
    // Pictures are written only when this variable names a folder. Without it Step still captures
    // a frame and still fails if nothing was drawn.
    if (const char* folder = std::getenv("TAVRIN_MAINROAD_SHOTS"))
        shots = folder;
    if (!shots.empty())
        std::filesystem::create_directories(shots);
}

Road::~Road() {
    // The session and team go while the runtime is still alive, and the harness goes before the
    // runtime it refers to. The runtime is released last.
    session.reset();
    team.reset();
    harness.reset();
    game.backEnd.reset();
    game.runtime.reset();
    unsetenv("TAVRIN_WEB_URL");
}

void Road::Settle(float seconds) {
    // Runs whole frames until the time is covered, so 0.6 gives three frames, 0.5 also gives
    // three, and zero gives none.
    for (float run = 0; run < seconds; run += SettleFrame)
        game.runtime->Step(SettleFrame);
}

bool Road::Pump(const std::function<bool()>& condition, int maxMs) {
    // For work that does not follow the game's clock, such as a web reply. The limit is in real
    // milliseconds, and the result is false when it passes without the condition being met.
    return RunFramesOnWallClock(*game.runtime, condition, maxMs);
}

bool Road::Wait(const std::function<bool()>& condition, float seconds) {
    // Tests the condition before every frame, so one that already holds costs no time. With a
    // limit of 10 seconds it gives up once waited reaches 10.25, after 41 frames.
    for (float waited = 0; !condition(); waited += WaitFrame) {
        if (waited > seconds)
            return false;
        game.runtime->Step(WaitFrame);
    }
    return true;
}

std::string Road::Menu() const {
    UIStart* start = UIStart::Instance();
    // The start screen can be missing during a ride. The substitute text matches no menu name, so
    // comparisons fail cleanly and the step message stays readable.
    return start != nullptr && start->StartUI() != nullptr
               ? start->StartUI()->GetCurrentPrimaryMenu()
               : std::string("none, in a ride");
}

std::string Road::NoticeText() const {
    // Reads the label without asking whether the notice is showing, so it is mostly used for
    // messages or beside another check.
    return harness->TextOf("GameUI/Notice/Panel/Message");
}

void Road::CloseNotice() {
    // Does nothing without a notice, so callers may use it after any action that might have raised
    // one.
    if (Global().IsMenuShowing("Notice"))
        Press("GameUI/Notice/Panel/OK");
}

void Road::Type(const std::string& path, const std::string& text) {
    // Typing an empty text goes to the field without changing it. The old content is then removed
    // with one Backspace for each unit of its length, read once before the loop, so a field
    // holding 1200 gets four. Prefilled fields such as the salary offer need this.
    harness->Type(path, "", false);
    for (std::size_t n = harness->Get<Engine::InputField>(path).text.size(); n > 0; --n)
        harness->PressKey(Engine::UIKey::Backspace);
    harness->TypeText(text);
    EXPECT_EQ(harness->Get<Engine::InputField>(path).text, text) << path;
}

void Road::Press(const std::string& path) {
    // Looked up before the tap, since the tap can change the screen. It only names what lay on top
    // when the tap missed its target.
    Engine::GameObject* top = harness->TopmostAt(harness->ScreenCentreOf(path));
    EXPECT_TRUE(harness->Tap(path))
        << path << " (the tap went to " << (top ? PathOf(*top) : std::string("nothing")) << ")";
    // Three frames for menus to change, which is why callers can check the new screen right after
    // a Press.
    Settle(0.6f);
}

bool Road::WaitForReply() {
    // A reply counts as handled when both loading screens are gone and no sync is running. It
    // relies on the earlier Press having had time to start the request; with nothing under way it
    // returns straight after the pause.
    const bool done = Pump([this] {
        return !Global().IsMenuShowing("Loading") && !Global().IsMenuShowing("LoadingMini") &&
               !Start().sync->IsRunning();
    });
    Settle(0.6f);
    return done;
}

::testing::AssertionResult Road::Step(const std::string& name, bool reached) {
    // Counts failed steps too, so the number in the log and the number in the picture's file name
    // agree.
    ++steps;
    std::fprintf(stderr, "step %02d %s at %.1f s\n", steps, name.c_str(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
    // The capture has to be requested before the frame that is to be kept, and collected after it.
    // This happens before reached is looked at, so a failed step leaves a picture of the screen it
    // got stuck on.
    game.backEnd->CaptureNextFrame();
    game.runtime->Step();
    std::optional<Engine::Png::Image> picture = game.backEnd->TakeCapture();
    if (picture && !shots.empty()) {
        char prefix[8];
        // Two digits keep the files in order by name: the first step, splash, becomes
        // 01-splash.png.
        std::snprintf(prefix, sizeof prefix, "%02d-", steps);
        Engine::FileSystem::WriteFile(shots + "/" + prefix + name + ".png",
                                      Engine::Png::Encode(*picture).Value());
    }
    if (!reached)
        return ::testing::AssertionFailure()
               << "step '" << name << "' did not reach its screen (menu " << Menu() << ", notice '"
               << NoticeText() << "')";
    if (!picture)
        return ::testing::AssertionFailure() << "step '" << name << "' drew no picture";
    return ::testing::AssertionSuccess();
}

void Splash(Road& road) {
    ASSERT_TRUE(road.booted);
    // The splash's tap leads a new device to the screen that offers to join.
    ASSERT_TRUE(road.Step("splash", road.Menu() == "Splash"));
}

void JoinAndLogIn(Road& road) {
    road.Press("UIStart/Splash/Tap");
    // Two screens can follow the splash, and both have a ButtonJoin in the same place, so the name
    // found here builds the path to it.
    const std::string first = road.Menu();
    ASSERT_TRUE(road.Step("intro", first == "Intro" || first == "Start")) << first;
    road.Press("UIStart/" + first + "/Panel/ButtonJoin");
    const std::string join = "UIStart/Join/Panel/Steps/";
    ASSERT_TRUE(road.Step("join", road.Menu() == "Join"));
    road.Type(join + "Email/Email", "road@example.org");
    // Every page must be submitted or skipped before the next one can be used, so the order of
    // these presses is the order of the form.
    road.Press(join + "Email/ButtonSubmit");
    road.Type(join + "Names/FirstName", "Ada");
    road.Type(join + "Names/LastName", "Lind");
    road.Press(join + "Names/ButtonSubmit");
    road.Press(join + "Gender/ButtonSubmit");
    road.Press(join + "Country/ButtonSkip");
    road.Press(join + "DateOfBirth/ButtonSkip");
    road.Press(join + "Weight/ButtonSkip");
    road.Press(join + "Height/ButtonSkip");
    road.Press(join + "Power/ButtonSubmit");
    road.Type(join + "Password/Password", "secret1");
    road.Press(join + "Password/ButtonSubmit");
    const bool registered = road.WaitForReply();
    ASSERT_TRUE(road.Step("register", registered && road.Menu() == "JoinFinish"));

    // Log in with the new account from the welcome page.
    road.Press("UIStart/JoinFinish/Panel/ButtonLogin");
    ASSERT_TRUE(road.Step("login-form", road.Menu() == "LoginNew"));
    road.Type(std::string("UIStart/") + UIStart::EmailPath, "road@example.org");
    road.Type(std::string("UIStart/") + UIStart::PasswordPath, "secret1");
    road.Press("UIStart/LoginNew/Panel/ButtonSubmit");
    // The result is not needed: a reply that never came leaves the menu off the Dashboard, and the
    // step reports that.
    road.WaitForReply();
    ASSERT_TRUE(road.Step("login", road.Menu() == "Dashboard"));
    road.CloseNotice();
    ASSERT_FALSE(road.Store().careerSeasons.empty());
}

void BuildTheTeam(Road& road) {
    // The wizard, page by page: each page's button opens the team editor on its tab, and the
    // editor's save leads to the next page.
    const std::string steps = "UIStart/CampaignStart/Panel/Steps/";
    // The wizard's pages are a menu set of their own inside CampaignStart, with their own current
    // page.
    GameUI& pages = road.harness->Get<GameUI>("UIStart/CampaignStart/Panel/Steps");
    // Asks for both the outer menu and the inner page, because the team editor can cover the
    // wizard while the page beneath is still the current one.
    const auto onPage = [&](const char* page) {
        return road.Menu() == "CampaignStart" && pages.GetCurrentPrimaryMenu() == page;
    };
    road.Press("UIStart/Dashboard/Panel/ButtonCampaign");
    ASSERT_TRUE(road.Step("wizard-team", onPage("Step1")));
    road.Press(steps + "Step1/Button");
    road.Type(std::string("UIStart/Team/") + UITeamMenu::NameFieldPath, "Harrier Velo");
    road.Press("UIStart/Team/Panel/ButtonSave");
    Kelm::Campaign& campaign = road.Store().myPlayerData->campaign;
    // Kept in Road as well, since later stages compare rider and result team ids with it.
    const std::shared_ptr<Kelm::Team> team = road.team = campaign.team();
    ASSERT_TRUE(road.Step("wizard-staff", team && team->created && onPage("Step2")));
    road.Press(steps + "Step2/Button");
    RecruitStaff(road);
    ASSERT_TRUE(road.Step("staff-recruited", road.Menu() == "Team"));
    road.Press("UIStart/Team/Panel/ButtonSave");
    ASSERT_TRUE(road.Step("wizard-riders", onPage("Step3"))) << road.NoticeText();
    road.Press(steps + "Step3/Button");
    road.Press("UIStart/Team/Panel/Tabs/Roster/ButtonAdd");
    ASSERT_TRUE(road.Step("roster", road.StartUI().IsMenuShowing("Roster")));
    SignRiders(road, TeamRiders);
    // Stops here if a signing fell short, because the entrants and the final results are both
    // counted against TeamRiders.
    ASSERT_EQ(team->Riders().size(), TeamRiders);
    ASSERT_TRUE(road.Step("riders-signed", road.StartUI().IsMenuShowing("Roster")));
    // The roster lies over the team editor, so it is closed before the editor's own Save is
    // pressed.
    road.Press("UIStart/Roster/Close");
    road.Press("UIStart/Team/Panel/ButtonSave");
    ASSERT_TRUE(road.Step("wizard-kit", onPage("Step4"))) << road.NoticeText();
    // The kit pages are opened and saved unchanged; saving alone is enough to move the wizard on.
    road.Press(steps + "Step4/Button");
    road.Press("UIStart/Team/Panel/ButtonSave");
    ASSERT_TRUE(road.Step("wizard-kit-check", onPage("Step5"))) << road.NoticeText();
    road.Press(steps + "Step5/Button");
    road.Press("UIStart/Team/Panel/ButtonSave");
    ASSERT_TRUE(road.Step("wizard-ready", onPage("Step6"))) << road.NoticeText();
    road.Press(steps + "Step6/Button");
    ASSERT_TRUE(road.Step("team-built", road.Menu() == "MyTeam"));
    road.Press("UIStart/MyTeam/Panel/ButtonBack");
    const Kelm::Career::Challenge* challenge = campaign.CurrentChallenge();
    const std::string career = CareerBox;
    // The null check is part of the assertion, so the challenge's name can be read safely after
    // it.
    ASSERT_TRUE(
        road.Step("career-dashboard", road.Menu() == "DashboardCampaign" && challenge != nullptr));
    EXPECT_EQ(road.harness->TextOf(career + "StepName"), challenge->name);
    EXPECT_EQ(road.harness->TextOf(career + "LaunchButton/Label"), "Begin");
    CloseDashboardWindows(road);
}

void ToTheRollout(Road& road) {
    // The challenge's race as the game sets it up: its field from the computer teams, the
    // team's riders entered from the start list that the set-up opens with.
    const Kelm::Career::Challenge* challenge =
        road.Store().myPlayerData->campaign.CurrentChallenge();
    ASSERT_NE(challenge, nullptr);
    road.Press(std::string(CareerBox) + "LaunchButton");
    ASSERT_TRUE(road.Step("challenge", road.Menu() == "Career"));
    road.Press("UIStart/Career/Panel/ButtonStart");
    // The race set-up screen holds the race that the career just created, so the test reads it
    // from there instead of building one.
    auto& racing = road.harness->Get<UIRacingMenu>("UIStart/Racing");
    const std::shared_ptr<Kelm::Race> race = racing.race;
    ASSERT_TRUE(road.Step("start-list", road.Menu() == "Racing" && race &&
                                            road.StartUI().IsMenuShowing("EnterRace")));
    road.Press("UIStart/EnterRace/Panel/ButtonSelectAll");
    ASSERT_TRUE(road.Step("race-setup", !road.StartUI().IsMenuShowing("EnterRace")));
    EXPECT_EQ(race->MyTeamEntrants().size(), TeamRiders);
    // A set counts each team once however many riders it enters. The player's own team is left
    // out, because the challenge's number covers the rivals only.
    std::set<std::string> rivalTeams;
    for (const std::shared_ptr<Kelm::Rider>& rider : race->Entrants())
        if (rider->teamId != road.team->id)
            rivalTeams.insert(rider->teamId);
    EXPECT_EQ(static_cast<int>(rivalTeams.size()), challenge->teams);
    road.Press("UIStart/Racing/Panel/ButtonStart");
    // Starting may ask several questions in a row. The bound of four keeps a question that will
    // not close from looping forever.
    for (int i = 0; i < 4 && road.Global().IsMenuShowing("Confirm"); ++i)
        road.Press(ConfirmYes);
    World& world = *World::Instance();
    const std::shared_ptr<Kelm::SessionRacing> session = road.session = world.racingSession;
    ASSERT_TRUE(session) << road.NoticeText();
    // Both conditions are needed: the session can be loaded while the scene is still coming in.
    // The limit is one minute of real time.
    const bool loaded = road.Pump([&] { return session->loaded && !world.SceneLoading; }, 60000);
    ASSERT_TRUE(road.Step("race-loaded", loaded));
    ASSERT_TRUE(
        road.Step("rollout", road.Pump([&] { return road.Global().IsMenuShowing("Rollout"); })));
    road.Press("GameUI/Rollout/StartRacingButton");
    ASSERT_TRUE(road.Step("race-started", road.Pump([&] { return session->Started(); })));
}

void RaceToTheFinish(Road& road) {
    const std::shared_ptr<Kelm::SessionRacing> session = road.session;
    // Fast-forward: the drawer's forward button held until the clock runs at its top speed,
    // and held on until every rider is home.
    // A finger held on the button where it is drawn (nothing lies over it), lifted at the end.
    const std::string forwardPath = std::string("GameUI/Ingame/") + UIIngameMenu::ForwardPath;
    const Engine::Vector2 finger = road.harness->ScreenCentreOf(forwardPath);
    // The press below goes straight to the button and skips hit testing, so this first makes sure
    // that a real finger would land on the button or on something inside it.
    Engine::GameObject* under = road.harness->TopmostAt(finger);
    const Engine::GameObject& button = road.harness->Find(forwardPath);
    ASSERT_TRUE(under != nullptr &&
                (under == &button || under->transform.IsChildOf(button.transform)))
        << "the forward button lies under " << (under ? PathOf(*under) : std::string("nothing"));
    Engine::PointerEventData press;
    // A press without a release is what holding means here. A harness tap would let go at once and
    // the clock would not stay fast.
    road.harness->Get<Engine::Button>(forwardPath).OnPointerDown(press);
    const bool fastest =
        road.Pump([&] { return Engine::Time::TimeScale() >= FastForward::MaxForward; }, 20000);
    ASSERT_TRUE(road.Step("fast-forward", fastest)) << Engine::Time::TimeScale();
    const std::string list = ClassificationPath;
    // The winner's finish brings the classification up while the others still ride: its
    // Close puts it away.
    const bool firstHome = road.Pump(
        [&] { return ListShown(road) || session->results.size() == session->players.size(); },
        240000);
    ASSERT_TRUE(road.Step("winner-home", firstHome));
    // Close is turned off once everyone is home, so it is pressed only when it can be.
    if (ListShown(road) && road.harness->IsInteractable(list + UIClassificationMenu::ClosePath)) {
        road.Press(list + UIClassificationMenu::ClosePath);
        EXPECT_FALSE(ListShown(road));
    }
    const bool finished =
        road.Pump([&] { return session->results.size() == session->players.size(); }, 240000);
    // The button is let go before finished is asserted, so the release happens even when the race
    // ran out of time. One frame later the clock must be back at normal speed.
    Engine::PointerEventData release;
    road.harness->Get<Engine::Button>(forwardPath).OnPointerUp(release);
    road.Settle(0.2f);
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f);
    ASSERT_TRUE(road.Step("finish", finished));
    // Each rider of the player's team must have a result row, so none was lost on the way.
    EXPECT_EQ(
        std::count_if(session->results.begin(), session->results.end(),
                      [&](const Kelm::SessionResult& row) { return row.teamId == road.team->id; }),
        static_cast<std::ptrdiff_t>(TeamRiders));
}

void AfterTheRace(Road& road) {
    const std::shared_ptr<Kelm::SessionRacing> session = road.session;
    World& world = *World::Instance();
    const auto listShown = [&] { return ListShown(road); };
    const std::string list = ClassificationPath;
    // With everyone home the classification comes up again, and the race is left through its
    // Finish button (its Close is off now), which asks first.
    road.Wait(listShown, 15.0f);
    road.Settle(0.6f);
    ASSERT_TRUE(road.Step("classification", listShown()));
    EXPECT_FALSE(road.harness->IsInteractable(list + UIClassificationMenu::ClosePath));
    road.Press(list + "Panel/ButtonFinish");
    road.Press(ConfirmYes);
    // Leaving the race without a podium also ends the wait, so that case fails at the podium step
    // instead of using up the whole time.
    ASSERT_TRUE(road.Wait([&] { return world.PodiumActive || !world.InGame(); }, 10.0f));
    road.Settle(1.0f);
    ASSERT_TRUE(road.Step("podium", world.PodiumActive));
    road.Press("GameUI/Podium/QuitButton");
    // The ride must be fully unloaded and the start screen rebuilt before StartUI is used again,
    // hence the null checks inside the condition.
    const bool home = road.Pump([&] {
        return !world.InGame() && !world.Unloading() && UIStart::Instance() != nullptr &&
               UIStart::Instance()->StartUI() != nullptr;
    });
    ASSERT_TRUE(home);
    road.Settle();
    road.CloseNotice();

    // Watched from the team car, the race recorded no ride of the player's own, so no ride
    // summary: the race's result comes up with the pages of what it earned over it.
    GameUI& start = road.StartUI();
    // The shared pointer in Road keeps the session readable although the world has left the race.
    EXPECT_FALSE(session->activity);
    EXPECT_FALSE(start.IsMenuShowing("Activity"));
    EXPECT_TRUE(start.IsMenuShowing("RaceResult"));
    ASSERT_TRUE(road.Step("season-points", start.IsMenuShowing("CampaignRaceAchieved")));
    auto& achieved = road.harness->Get<UICampaignRaceAchievedMenu>("UIStart/CampaignRaceAchieved");
    // Next is pressed only after the page reports that it is done counting; the kredos page is
    // handled the same way.
    ASSERT_TRUE(road.Wait([&] { return achieved.seasonPointsMenuDone; }, 10.0f));
    road.Press("UIStart/CampaignRaceAchieved/Panel/ButtonNext");
    ASSERT_TRUE(road.Step("kredos", road.Wait([&] { return achieved.kredosMenuDone; }, 10.0f)));
    // The number of pages depends on what was earned, so it pages on until the last one. The
    // second condition ends the loop if the menu closes early, and the step below then fails.
    while (achieved.CurrentPage() != "ChallengeFinish" &&
           start.IsMenuShowing("CampaignRaceAchieved"))
        road.Press("UIStart/CampaignRaceAchieved/Panel/ButtonNext");
    road.Settle(1.0f);
    ASSERT_TRUE(road.Step("challenge-finish", achieved.CurrentPage() == "ChallengeFinish"));
    const Kelm::Campaign& campaign = road.Store().myPlayerData->campaign;
    EXPECT_EQ(campaign.currentChallenge, 1);
    road.Press("UIStart/CampaignRaceAchieved/Panel/Achievements/ChallengeFinish/Continue");

    // The career dashboard shows the season moved on.
    road.Settle(1.0f);
    ASSERT_TRUE(road.Step("season-advanced", road.Menu() == "DashboardCampaign"));
    const std::string career = CareerBox;
    // The same button read Begin before the first challenge, so the changed label shows that the
    // career is under way.
    EXPECT_EQ(road.harness->TextOf(career + "LaunchButton/Label"), "Continue");
    EXPECT_EQ(road.harness->TextOf(career + "StepName"), campaign.CurrentChallenge()->name);
    // The dashboard has just been shown again and may open its windows again, so they are closed
    // here too.
    CloseDashboardWindows(road);
}

}  // namespace MainRoadWalk
