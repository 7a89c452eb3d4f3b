// The main road of the game in a real window (SDL's offscreen driver), against the local web
// service: a new account registered and logged in, the first team built with the wizard, the
// first challenge opened and raced with the race fast-forwarded, the classification, podium
// and the pages after the race, and the career dashboard moved on to the next challenge.
// Every step is driven through the screens' own objects and leaves a picture in the folder
// named by TAVRIN_MAINROAD_SHOTS (none when unset); a step that does not reach its screen
// fails under its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/Ingame/FastForward.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Menus/UICampaignRaceAchievedMenu.h"
#include "Scripts/UI/Menus/UIClassificationMenu.h"
#include "Scripts/UI/Menus/UIRacingMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "account/AccountFixture.h"
#include "desktop/OffscreenGame.h"
#include "engine/Core/Time.h"
#include "engine/Services/Png.h"
#include "engine/Spline/SplineComponent.h"
#include "engine/Spline/SplineFollower.h"

namespace {

constexpr const char* ConfirmYes = "GameUI/Confirm/Panel/Yes";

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
    void Settle(float seconds = 1.0f) { harness->AdvanceSeconds(seconds); }
    bool Pump(const std::function<bool()>& condition, int maxMs = 30000) {
        return RunFramesOnWallClock(*game.runtime, condition, maxMs);
    }
    UIStart& Start() const { return *UIStart::Instance(); }
    GameUI& StartUI() const { return *UIStart::Instance()->StartUI(); }
    GameUI& Global() const { return *GameUI::Instance(); }
    Vendor& Store() const { return *Vendor::Instance(); }
    std::string Menu() const { return StartUI().GetCurrentPrimaryMenu(); }
    std::string NoticeText() const { return harness->TextOf("GameUI/Notice/Panel/Message"); }
    void CloseNotice() {
        if (Global().IsMenuShowing("Notice"))
            Global().HideMenuImmediate("Notice");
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
    void Press(const std::string& path) {
        EXPECT_TRUE(harness->Click(path)) << path;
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
    bool started = false;
    bool booted = false;
};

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

    // The wizard makes and names the team.
    road.Press("UIStart/Dashboard/Panel/ButtonCampaign");
    ASSERT_TRUE(road.Step("career-wizard", road.Menu() == "CampaignStart"));
    road.Press("UIStart/CampaignStart/Panel/Steps/Step1/Button");
    road.Type(std::string("UIStart/Team/") + UITeamMenu::NameFieldPath, "Harrier Velo");
    road.Press("UIStart/Team/Panel/ButtonSave");
    const std::shared_ptr<Kelm::Team> team = store.myPlayerData->campaign.team();
    ASSERT_TRUE(road.Step("team-named", team && team->created));
    // The roster and one computer team of two to race against come from the free riders;
    // signing has its own end-to-end test.
    auto rivals = std::make_shared<Kelm::Team>();
    rivals->id = "rivals";
    rivals->name = "Rival Velo";
    rivals->countryCode = "BE";
    rivals->readOnly = true;
    store.teams.Set(rivals->id, rivals);
    std::vector<std::shared_ptr<Kelm::Rider>> roster, rivalRiders;
    for (const auto& [id, rider] : store.riders) {
        if (roster.size() == 2 && rivalRiders.size() == 2)
            break;
        if (!rider->created || !rider->teamId.empty())
            continue;
        const bool ours = roster.size() < 2;
        rider->teamId = ours ? team->id : rivals->id;
        store.SaveRider(rider, true);
        (ours ? roster : rivalRiders).push_back(rider);
    }
    ASSERT_EQ(rivalRiders.size(), 2u);
    store.SaveTeam(rivals, true);
    // The staff, roster and kit steps have their own tests; the wizard's last page finishes.
    road.harness->Get<GameUI>("UIStart/CampaignStart/Panel/Steps").ShowMenuImmediate("Step6");
    road.Press("UIStart/CampaignStart/Panel/Steps/Step6/Button");
    ASSERT_TRUE(road.Step("team-built", road.Menu() == "MyTeam"));
    road.Press("UIStart/MyTeam/Panel/ButtonBack");
    Kelm::Campaign& campaign = store.myPlayerData->campaign;
    Kelm::Career::Challenge* challenge = campaign.CurrentChallenge();
    const std::string career = "UIStart/DashboardCampaign/Panel/PanelLeft/Career/";
    ASSERT_TRUE(
        road.Step("career-dashboard", road.Menu() == "DashboardCampaign" && challenge != nullptr));
    EXPECT_EQ(road.harness->TextOf(career + "Box/StepName"), challenge->name);
    EXPECT_EQ(road.harness->TextOf(career + "Box/LaunchButton/Label"), "Begin");

    // A small field keeps the race short.
    challenge->teams = 1;
    challenge->squadSize = 2;
    challenge->entrants.clear();
    challenge->UpdateChallenge();
    road.Press(career + "Box/LaunchButton");
    ASSERT_TRUE(road.Step("challenge", road.Menu() == "Career"));
    road.Press("UIStart/Career/Panel/ButtonStart");
    auto& racing = road.harness->Get<UIRacingMenu>("UIStart/Racing");
    const std::shared_ptr<Kelm::Race> race = racing.race;
    ASSERT_TRUE(road.Step("race-setup", road.Menu() == "Racing" && race));
    // The entry list's part: the team's riders join the start list.
    for (const std::shared_ptr<Kelm::Rider>& rider : roster)
        racing.OnToggleEntrant(rider);
    road.StartUI().HideMenuImmediate("EnterRace");
    ASSERT_TRUE(road.harness->Click("UIStart/Racing/Panel/ButtonStart"));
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

    // Fast-forward: the drawer's forward button held until the clock runs at its top speed.
    Engine::Button& forward = road.harness->Get<Engine::Button>(std::string("GameUI/Ingame/") +
                                                                UIIngameMenu::ForwardPath);
    Engine::PointerEventData press;
    forward.OnPointerDown(press);
    const bool fastest =
        road.Pump([&] { return Engine::Time::TimeScale() >= FastForward::MaxForward; }, 20000);
    ASSERT_TRUE(road.Step("fast-forward", fastest)) << Engine::Time::TimeScale();
    road.Pump([&] { return false; }, 1500);
    Engine::PointerEventData release;
    forward.OnPointerUp(release);
    road.Settle(0.2f);
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f);
    // The rest of the distance is not ridden out: every rider close to the line, ours first.
    for (const Engine::Handle<Player>& player : session->players) {
        Engine::SplineFollower* follower = player->riderController->MouseController();
        ASSERT_NE(follower, nullptr);
        const bool ours = player->rider && player->rider->teamId == team->id;
        follower->SetDistance(follower->spline->GetSpline().Length() - (ours ? 3.0f : 40.0f));
    }
    const bool finished =
        road.Pump([&] { return session->results.size() == session->players.size(); });
    ASSERT_TRUE(road.Step("finish", finished));
    // The order at the line is the race's own business (the forwarded stretch mixed the
    // field); the team's riders are classified.
    EXPECT_EQ(std::count_if(session->results.begin(), session->results.end(),
                            [&](const Kelm::SessionResult& row) { return row.teamId == team->id; }),
              2);

    // The classification: the finish brings it up; else the in-race button does.
    const std::string classification =
        std::string("GameUI/Ingame/") + UIIngameMenu::ClassificationButtonPath;
    const auto listShown = [&] {
        return road.Global().IsMenuShowing(UIClassificationMenu::MenuName);
    };
    road.Pump(
        [&] {
            return listShown() || (road.harness->IsShown(classification) &&
                                   road.harness->IsInteractable(classification));
        },
        10000);
    if (!listShown())
        road.Press(classification);
    road.Settle(0.6f);
    ASSERT_TRUE(road.Step("classification", listShown()));
    // Its close button does not take a tap here (the finish's own buttons lie over it), so
    // the list is put away directly.
    road.Global().HideMenuImmediate(UIClassificationMenu::MenuName);

    // The podium, then its quit to the ride summary. The race's quit (a key or the pause menu's)
    // asks first.
    world.QuitToMainMenu();
    road.Settle(0.3f);
    road.Press(ConfirmYes);
    ASSERT_TRUE(road.Pump([&] { return world.PodiumActive || !world.InGame(); }));
    road.Settle(1.0f);
    ASSERT_TRUE(road.Step("podium", world.PodiumActive));
    ASSERT_TRUE(road.harness->Click("GameUI/Podium/QuitButton"));
    const bool home = road.Pump([&] {
        return !world.InGame() && !world.Unloading() && UIStart::Instance() != nullptr &&
               UIStart::Instance()->StartUI() != nullptr;
    });
    ASSERT_TRUE(home);
    road.Settle();
    if (session->activity) {
        ASSERT_TRUE(road.Step("ride-summary", road.StartUI().IsMenuShowing("Activity")));
        EXPECT_EQ(road.harness->TextOf("UIStart/Activity/Panel/Title"), session->FullName());
        road.Press("UIStart/Activity/Panel/ButtonBack");
    }
    road.Settle();
    road.CloseNotice();

    // The pages after the race, to the challenge's finish.
    GameUI& start = road.StartUI();
    ASSERT_TRUE(road.Step("season-points", start.IsMenuShowing("CampaignRaceAchieved")));
    auto& pages = road.harness->Get<UICampaignRaceAchievedMenu>("UIStart/CampaignRaceAchieved");
    ASSERT_TRUE(road.Pump([&] { return pages.seasonPointsMenuDone; }));
    road.Press("UIStart/CampaignRaceAchieved/Panel/ButtonNext");
    ASSERT_TRUE(road.Step("kredos", road.Pump([&] { return pages.kredosMenuDone; })));
    while (pages.CurrentPage() != "ChallengeFinish" && start.IsMenuShowing("CampaignRaceAchieved"))
        road.Press("UIStart/CampaignRaceAchieved/Panel/ButtonNext");
    road.Settle(1.0f);
    ASSERT_TRUE(road.Step("challenge-finish", pages.CurrentPage() == "ChallengeFinish"));
    EXPECT_EQ(campaign.currentChallenge, 1);
    road.Press("UIStart/CampaignRaceAchieved/Panel/Achievements/ChallengeFinish/Continue");

    // The career dashboard shows the season moved on.
    ASSERT_TRUE(road.Step("season-advanced", road.Menu() == "DashboardCampaign"));
    EXPECT_EQ(road.harness->TextOf(career + "Box/LaunchButton/Label"), "Continue");
    EXPECT_EQ(road.harness->TextOf(career + "Box/StepName"), campaign.CurrentChallenge()->name);
}

}  // namespace
