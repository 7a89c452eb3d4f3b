// The main road of the game in a real window (SDL's offscreen driver), against the local web
// service: a new account registered and logged in, the first team built with the wizard, the
// first challenge opened and raced with the race fast-forwarded, the classification, podium
// and the pages after the race, and the career dashboard moved on to the next challenge.
// Every step is driven through the screens' own objects and leaves a picture in the folder
// named by TAVRIN_MAINROAD_SHOTS (none when unset); a step that does not reach its screen
// fails under its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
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
#include "account/AccountFixture.h"
#include "desktop/OffscreenGame.h"
#include "engine/Core/Time.h"
#include "engine/Services/Png.h"

namespace {

constexpr const char* ConfirmYes = "GameUI/Confirm/Panel/Yes";
// The riders the player signs for the first race: the fewest a challenge takes.
constexpr std::size_t TeamRiders = 2;
constexpr float SettleFrame = 0.2f;
constexpr float WaitFrame = 0.25f;

std::string PathOf(const Engine::GameObject& object) {
    std::string path = object.name;
    for (const Engine::Transform* up = object.transform.Parent(); up != nullptr; up = up->Parent())
        path = up->gameObject->name + "/" + path;
    return path;
}

// The booted game in its window on a device with the web service, and the harness that
// drives its screens.
class Road {
public:
    explicit Road(Device& device) : device(device) {
        setenv("TAVRIN_WEB_URL", device.service.BaseUrl().c_str(), 1);
        setenv("TAVRIN_BLUETOOTH", "simulated", 1);
        started = game.Start(960, 540);
        if (!started)
            return;
        game.runtime->Scenes().loadLatencyFrames = 0;
        harness = std::make_unique<Engine::UITestHarness>(*game.runtime);
        booted = GameBoot::Boot(*game.runtime);
        // The content pass has its own notices and its own tests.
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            game.runtime->Destroy(*assets);
        Settle();
        if (const char* folder = std::getenv("TAVRIN_MAINROAD_SHOTS"))
            shots = folder;
        if (!shots.empty())
            std::filesystem::create_directories(shots);
    }
    ~Road() {
        harness.reset();
        game.backEnd.reset();
        game.runtime.reset();
        unsetenv("TAVRIN_WEB_URL");
    }

    Engine::Runtime& Runtime() const { return *game.runtime; }
    // Lets the screens run (fades, a rider's answer) for a while of game time, in frames of a
    // tenth of a second: every frame is drawn in the window, and a drawn frame is slow in the
    // checked build.
    void Settle(float seconds = 1.0f) {
        for (float run = 0; run < seconds; run += SettleFrame)
            game.runtime->Step(SettleFrame);
    }
    // Frames on the wall clock until the condition holds: for the web service's replies and
    // the race, whose frames keep the length they really take.
    bool Pump(const std::function<bool()>& condition, int maxMs = 30000) {
        return RunFramesOnWallClock(*game.runtime, condition, maxMs);
    }
    // Frames of a quarter of a second of game time until the condition holds, for at most
    // `seconds`: for what the game itself takes its time over (a rider's answer, the
    // classification after the finish, the podium's set-up).
    bool Wait(const std::function<bool()>& condition, float seconds) {
        for (float waited = 0; !condition(); waited += WaitFrame) {
            if (waited > seconds)
                return false;
            game.runtime->Step(WaitFrame);
        }
        return true;
    }
    UIStart& Start() const { return *UIStart::Instance(); }
    GameUI& StartUI() const { return *UIStart::Instance()->StartUI(); }
    GameUI& Global() const { return *GameUI::Instance(); }
    Vendor& Store() const { return *Vendor::Instance(); }
    std::string Menu() const { return StartUI().GetCurrentPrimaryMenu(); }
    std::string NoticeText() const { return harness->TextOf("GameUI/Notice/Panel/Message"); }
    // A notice is read and put away with its OK.
    void CloseNotice() {
        if (Global().IsMenuShowing("Notice"))
            Press("GameUI/Notice/Panel/OK");
    }
    // Types into a field as a player would: what it holds already (a remembered e-mail) is
    // erased with the backspace key first.
    void Type(const std::string& path, const std::string& text) {
        harness->Type(path, "", false);
        for (std::size_t n = harness->Get<Engine::InputField>(path).text.size(); n > 0; --n)
            harness->PressKey(Engine::UIKey::Backspace);
        harness->TypeText(text);
        EXPECT_EQ(harness->Get<Engine::InputField>(path).text, text) << path;
    }
    // A tap at the button's centre, as a pointer gives it: whatever lies over the button or
    // a canvas group that blocks it takes the tap instead.
    void Press(const std::string& path) {
        Engine::GameObject* top = harness->TopmostAt(harness->ScreenCentreOf(path));
        EXPECT_TRUE(harness->Tap(path))
            << path << " (the tap went to " << (top ? PathOf(*top) : std::string("nothing")) << ")";
        Settle(0.6f);
    }
    bool WaitForReply() {
        const bool done = Pump([this] {
            return !Global().IsMenuShowing("Loading") && !Global().IsMenuShowing("LoadingMini") &&
                   !Start().sync->IsRunning();
        });
        Settle(0.6f);
        return done;
    }

    // Draws a frame and keeps it as `NN-name.png`; false, naming the step, if the step's screen
    // was not reached.
    ::testing::AssertionResult Step(const std::string& name, bool reached) {
        ++steps;
        std::fprintf(
            stderr, "step %02d %s at %.1f s\n", steps, name.c_str(),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
        game.backEnd->CaptureNextFrame();
        game.runtime->Step();
        std::optional<Engine::Png::Image> picture = game.backEnd->TakeCapture();
        if (picture && !shots.empty()) {
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "%02d-", steps);
            Engine::FileSystem::WriteFile(shots + "/" + prefix + name + ".png",
                                          Engine::Png::Encode(*picture).Value());
        }
        if (!reached)
            return ::testing::AssertionFailure()
                   << "step '" << name << "' did not reach its screen (menu " << Menu()
                   << ", notice '" << NoticeText() << "')";
        if (!picture)
            return ::testing::AssertionFailure() << "step '" << name << "' drew no picture";
        return ::testing::AssertionSuccess();
    }

    Device& device;
    OffscreenGame game;
    std::unique_ptr<Engine::UITestHarness> harness;
    std::string shots;
    int steps = 0;
    const std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
    bool started = false;
    bool booted = false;
};

// The rows of a list, as the screen built them (its templates are not rows).
std::vector<Engine::GameObject*> RowsOf(Road& road, const std::string& content) {
    std::vector<Engine::GameObject*> rows;
    for (Engine::Transform* child : road.harness->Find(content).transform.Children())
        if (child->gameObject->ActiveInHierarchy())
            rows.push_back(child->gameObject);
    return rows;
}

// The wizard's staff step: the four roles a team needs, each recruited in the staff editor.
void RecruitStaff(Road& road) {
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
        EXPECT_FALSE(road.StartUI().IsMenuShowing("Staff")) << road.NoticeText();
    }
}

// The wizard's riders step: free riders signed from the roster screen, each offered a little
// more than the salary the screen suggests so that the answer is yes.
void SignRiders(Road& road, std::size_t count) {
    const std::string content = "UIStart/Roster/Panel/Riders/Panel/Riders/Content";
    const std::string offer = "UIStart/SignRider/Panel/";
    for (std::size_t signedUp = 0; signedUp < count; ++signedUp) {
        Engine::Button* sign = nullptr;
        for (Engine::GameObject* row : RowsOf(road, content)) {
            if (Engine::Transform* add = row->transform.Find("ButtonAdd")) {
                sign = add->gameObject->GetComponent<Engine::Button>().Get();
                break;
            }
        }
        ASSERT_NE(sign, nullptr) << "no free rider to sign";
        ASSERT_TRUE(sign->Press());
        road.Settle(0.6f);
        ASSERT_TRUE(road.StartUI().IsMenuShowing("SignRider"));
        const int suggested = std::atoi(
            road.harness->Get<Engine::InputField>(offer + "SalaryBox/Offer").text.c_str());
        road.Type(offer + "SalaryBox/Offer", std::to_string(suggested / 100 * 120));
        road.Press(offer + "ButtonOffer");
        road.Press(ConfirmYes);
        // The rider answers after a few seconds of thought.
        const bool answered =
            road.Wait([&] { return !road.Global().IsMenuShowing("LoadingMini"); }, 10.0f);
        road.Settle(0.6f);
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
    road.Settle(1.6f);
    for (const char* window : {"BeginnerGoals", "FitnessFatigue"}) {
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

TEST(MainRoad, FromANewAccountToTheCareerMovedOn) {
    Device device;
    Road road{device};
    if (!road.started)
        GTEST_SKIP() << "no OpenGL can be had here: " << road.game.error;
    ASSERT_TRUE(road.booted);
    // The splash's tap leads a new device to the screen that offers to join.
    ASSERT_TRUE(road.Step("splash", road.Menu() == "Splash"));
    road.Press("UIStart/Splash/Tap");
    const std::string first = road.Menu();
    ASSERT_TRUE(road.Step("intro", first == "Intro" || first == "Start")) << first;
    road.Press("UIStart/" + first + "/Panel/ButtonJoin");
    const std::string join = "UIStart/Join/Panel/Steps/";
    ASSERT_TRUE(road.Step("join", road.Menu() == "Join"));
    road.Type(join + "Email/Email", "road@example.org");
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
    road.WaitForReply();
    ASSERT_TRUE(road.Step("login", road.Menu() == "Dashboard"));
    road.CloseNotice();
    Vendor& store = road.Store();
    ASSERT_FALSE(store.careerSeasons.empty());

    // The wizard, page by page: each page's button opens the team editor on its tab, and the
    // editor's save leads to the next page.
    const std::string steps = "UIStart/CampaignStart/Panel/Steps/";
    GameUI& pages = road.harness->Get<GameUI>("UIStart/CampaignStart/Panel/Steps");
    const auto onPage = [&](const char* page) {
        return road.Menu() == "CampaignStart" && pages.GetCurrentPrimaryMenu() == page;
    };
    road.Press("UIStart/Dashboard/Panel/ButtonCampaign");
    ASSERT_TRUE(road.Step("wizard-team", onPage("Step1")));
    road.Press(steps + "Step1/Button");
    road.Type(std::string("UIStart/Team/") + UITeamMenu::NameFieldPath, "Harrier Velo");
    road.Press("UIStart/Team/Panel/ButtonSave");
    const std::shared_ptr<Kelm::Team> team = store.myPlayerData->campaign.team();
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
    ASSERT_EQ(team->Riders().size(), TeamRiders);
    ASSERT_TRUE(road.Step("riders-signed", road.StartUI().IsMenuShowing("Roster")));
    road.Press("UIStart/Roster/Close");
    road.Press("UIStart/Team/Panel/ButtonSave");
    ASSERT_TRUE(road.Step("wizard-kit", onPage("Step4"))) << road.NoticeText();
    road.Press(steps + "Step4/Button");
    road.Press("UIStart/Team/Panel/ButtonSave");
    ASSERT_TRUE(road.Step("wizard-kit-check", onPage("Step5"))) << road.NoticeText();
    road.Press(steps + "Step5/Button");
    road.Press("UIStart/Team/Panel/ButtonSave");
    ASSERT_TRUE(road.Step("wizard-ready", onPage("Step6"))) << road.NoticeText();
    road.Press(steps + "Step6/Button");
    ASSERT_TRUE(road.Step("team-built", road.Menu() == "MyTeam"));
    road.Press("UIStart/MyTeam/Panel/ButtonBack");
    Kelm::Campaign& campaign = store.myPlayerData->campaign;
    Kelm::Career::Challenge* challenge = campaign.CurrentChallenge();
    const std::string career = "UIStart/DashboardCampaign/Panel/PanelLeft/Career/";
    ASSERT_TRUE(
        road.Step("career-dashboard", road.Menu() == "DashboardCampaign" && challenge != nullptr));
    EXPECT_EQ(road.harness->TextOf(career + "Box/StepName"), challenge->name);
    EXPECT_EQ(road.harness->TextOf(career + "Box/LaunchButton/Label"), "Begin");
    CloseDashboardWindows(road);

    // The challenge's race as the game sets it up: its field from the computer teams, the
    // team's riders entered from the start list that the set-up opens with.
    road.Press(career + "Box/LaunchButton");
    ASSERT_TRUE(road.Step("challenge", road.Menu() == "Career"));
    road.Press("UIStart/Career/Panel/ButtonStart");
    auto& racing = road.harness->Get<UIRacingMenu>("UIStart/Racing");
    const std::shared_ptr<Kelm::Race> race = racing.race;
    ASSERT_TRUE(road.Step("start-list", road.Menu() == "Racing" && race &&
                                            road.StartUI().IsMenuShowing("EnterRace")));
    road.Press("UIStart/EnterRace/Panel/ButtonSelectAll");
    ASSERT_TRUE(road.Step("race-setup", !road.StartUI().IsMenuShowing("EnterRace")));
    EXPECT_EQ(race->MyTeamEntrants().size(), TeamRiders);
    std::set<std::string> rivalTeams;
    for (const std::shared_ptr<Kelm::Rider>& rider : race->Entrants())
        if (rider->teamId != team->id)
            rivalTeams.insert(rider->teamId);
    EXPECT_EQ(static_cast<int>(rivalTeams.size()), challenge->teams);
    road.Press("UIStart/Racing/Panel/ButtonStart");
    for (int i = 0; i < 4 && road.Global().IsMenuShowing("Confirm"); ++i)
        road.Press(ConfirmYes);
    World& world = *World::Instance();
    const std::shared_ptr<Kelm::SessionRacing> session = world.racingSession;
    ASSERT_TRUE(session) << road.NoticeText();
    const bool loaded = road.Pump([&] { return session->loaded && !world.SceneLoading; }, 60000);
    ASSERT_TRUE(road.Step("race-loaded", loaded));
    ASSERT_TRUE(
        road.Step("rollout", road.Pump([&] { return road.Global().IsMenuShowing("Rollout"); })));
    road.Press("GameUI/Rollout/StartRacingButton");
    ASSERT_TRUE(road.Step("race-started", road.Pump([&] { return session->Started(); })));

    // Fast-forward: the drawer's forward button held until the clock runs at its top speed,
    // and held on until every rider is home.
    Engine::Button& forward = road.harness->Get<Engine::Button>(std::string("GameUI/Ingame/") +
                                                                UIIngameMenu::ForwardPath);
    Engine::PointerEventData press;
    forward.OnPointerDown(press);
    const bool fastest =
        road.Pump([&] { return Engine::Time::TimeScale() >= FastForward::MaxForward; }, 20000);
    ASSERT_TRUE(road.Step("fast-forward", fastest)) << Engine::Time::TimeScale();
    const auto listShown = [&] {
        return road.Global().IsMenuShowing(UIClassificationMenu::MenuName);
    };
    const std::string list = std::string("GameUI/") + UIClassificationMenu::MenuName + "/";
    // The winner's finish brings the classification up while the others still ride: its
    // Close puts it away.
    const bool firstHome = road.Pump(
        [&] { return listShown() || session->results.size() == session->players.size(); }, 240000);
    ASSERT_TRUE(road.Step("winner-home", firstHome));
    if (listShown() && road.harness->IsInteractable(list + UIClassificationMenu::ClosePath)) {
        road.Press(list + UIClassificationMenu::ClosePath);
        EXPECT_FALSE(listShown());
    }
    const bool finished =
        road.Pump([&] { return session->results.size() == session->players.size(); }, 240000);
    Engine::PointerEventData release;
    forward.OnPointerUp(release);
    road.Settle(0.2f);
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f);
    ASSERT_TRUE(road.Step("finish", finished));
    EXPECT_EQ(std::count_if(session->results.begin(), session->results.end(),
                            [&](const Kelm::SessionResult& row) { return row.teamId == team->id; }),
              static_cast<std::ptrdiff_t>(TeamRiders));

    // With everyone home the classification comes up again, and the race is left through its
    // Finish button (its Close is off now), which asks first.
    road.Wait(listShown, 15.0f);
    road.Settle(0.6f);
    ASSERT_TRUE(road.Step("classification", listShown()));
    EXPECT_FALSE(road.harness->IsInteractable(list + UIClassificationMenu::ClosePath));
    road.Press(list + "Panel/ButtonFinish");
    road.Press(ConfirmYes);
    ASSERT_TRUE(road.Wait([&] { return world.PodiumActive || !world.InGame(); }, 10.0f));
    road.Settle(1.0f);
    ASSERT_TRUE(road.Step("podium", world.PodiumActive));
    road.Press("GameUI/Podium/QuitButton");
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
    EXPECT_FALSE(session->activity);
    EXPECT_FALSE(start.IsMenuShowing("Activity"));
    EXPECT_TRUE(start.IsMenuShowing("RaceResult"));
    ASSERT_TRUE(road.Step("season-points", start.IsMenuShowing("CampaignRaceAchieved")));
    auto& achieved = road.harness->Get<UICampaignRaceAchievedMenu>("UIStart/CampaignRaceAchieved");
    ASSERT_TRUE(road.Wait([&] { return achieved.seasonPointsMenuDone; }, 10.0f));
    road.Press("UIStart/CampaignRaceAchieved/Panel/ButtonNext");
    ASSERT_TRUE(road.Step("kredos", road.Wait([&] { return achieved.kredosMenuDone; }, 10.0f)));
    while (achieved.CurrentPage() != "ChallengeFinish" &&
           start.IsMenuShowing("CampaignRaceAchieved"))
        road.Press("UIStart/CampaignRaceAchieved/Panel/ButtonNext");
    road.Settle(1.0f);
    ASSERT_TRUE(road.Step("challenge-finish", achieved.CurrentPage() == "ChallengeFinish"));
    EXPECT_EQ(campaign.currentChallenge, 1);
    road.Press("UIStart/CampaignRaceAchieved/Panel/Achievements/ChallengeFinish/Continue");

    // The career dashboard shows the season moved on.
    road.Settle(1.0f);
    ASSERT_TRUE(road.Step("season-advanced", road.Menu() == "DashboardCampaign"));
    EXPECT_EQ(road.harness->TextOf(career + "Box/LaunchButton/Label"), "Continue");
    EXPECT_EQ(road.harness->TextOf(career + "Box/StepName"), campaign.CurrentChallenge()->name);
    CloseDashboardWindows(road);
}

}  // namespace
