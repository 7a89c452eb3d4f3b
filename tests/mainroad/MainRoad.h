// The main road of the game in a real window (SDL's offscreen driver), against the local web
// service, walked as a player walks it: a new account registered and logged in, the first
// team built page by page in the wizard (staff recruited, free riders signed), the first
// challenge's race entered from its start list and fast-forwarded to the finish, the
// classification, podium and the pages after the race, and the career dashboard moved on to
// the next challenge. Every step is driven through the screens' own objects and leaves a
// picture in the folder named by TAVRIN_MAINROAD_SHOTS (none when unset); a step that does not
// reach its screen fails under its name. The test and the benchmark walk the same road.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "account/AccountFixture.h"
#include "desktop/OffscreenGame.h"

namespace Kelm {
class SessionRacing;
class Team;
}  // namespace Kelm

namespace MainRoadWalk {

// The riders the player signs for the first race: the fewest a challenge takes.
constexpr std::size_t TeamRiders = 2;

// The booted game in its window on a device with the web service, the harness that drives its
// screens, and what the walk has made so far.
class Road {
public:
    explicit Road(Device& device);
    ~Road();

    // Lets the screens run (fades, transitions) for a while of game time, in frames of a fifth
    // of a second: every frame is drawn in the window, and a drawn frame is slow in the checked
    // build.
    void Settle(float seconds = 1.0f);
    // Frames on the wall clock until the condition holds: for the web service's replies and
    // the race, whose frames keep the length they really take.
    bool Pump(const std::function<bool()>& condition, int maxMs = 30000);
    // Frames of a quarter of a second of game time until the condition holds, for at most
    // `seconds`: for what the game itself takes its time over (a rider's answer, the
    // classification after the finish, the podium's set-up).
    bool Wait(const std::function<bool()>& condition, float seconds);

    UIStart& Start() const { return *UIStart::Instance(); }
    GameUI& StartUI() const { return *UIStart::Instance()->StartUI(); }
    GameUI& Global() const { return *GameUI::Instance(); }
    Vendor& Store() const { return *Vendor::Instance(); }
    // The start screen's menu; none while a ride has taken the start screen away.
    std::string Menu() const;
    std::string NoticeText() const;
    // A notice is read and put away with its OK.
    void CloseNotice();
    // Types into a field as a player would: what it holds already (a remembered e-mail) is
    // erased with the backspace key first.
    void Type(const std::string& path, const std::string& text);
    // A tap at the button's centre, as a pointer gives it: whatever lies over the button or
    // a canvas group that blocks it takes the tap instead.
    void Press(const std::string& path);
    bool WaitForReply();
    // Draws a frame and keeps it as `NN-name.png`; false, naming the step, if the step's screen
    // was not reached.
    ::testing::AssertionResult Step(const std::string& name, bool reached);

    Device& device;
    OffscreenGame game;
    std::unique_ptr<Engine::UITestHarness> harness;
    std::string shots;
    int steps = 0;
    const std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
    bool started = false;
    bool booted = false;
    std::shared_ptr<Kelm::Team> team;
    std::shared_ptr<Kelm::SessionRacing> session;
};

// The road's stretches, in order; each fails the running test (a fatal failure) when a step
// does not reach its screen. The splash is the start screen as the game shows it first.
void Splash(Road& road);
void JoinAndLogIn(Road& road);
void BuildTheTeam(Road& road);
void ToTheRollout(Road& road);
void RaceToTheFinish(Road& road);
void AfterTheRace(Road& road);

}  // namespace MainRoadWalk
