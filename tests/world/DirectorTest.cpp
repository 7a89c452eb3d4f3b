// The broadcast director on fixed race situations: the race's cameras registered as a ride
// registers them, riders placed by hand, and the director run by the frame loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/FinishLineCamera.h"
#include "Scripts/Presentation/HelicopterTV.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/Session.h"
#include "WorldFixture.h"
#include "support/RaceCameras.h"

using Engine::Handle;
using Engine::Vector3;

namespace {

constexpr float Frame = 0.1f;

struct DirectorTest : WorldFixture {
    CameraManager* cameras = nullptr;
    std::shared_ptr<Kelm::Session> session = std::make_shared<Kelm::Session>();
    Handle<Engine::Camera> heli, sign, finish, startLine, motoCamera;
    Handle<Moto> moto;
    Handle<FinishLineCamera> signView;
    std::vector<CameraManager::Cut> cuts;

    void SetUp() override {
        WorldFixture::SetUp();
        cameras = runtime.Find("Game")->AddComponent<CameraManager>().Get();
        session->type = Kelm::SessionType::Racing;
        world->session = session;
        heli = AddRaceCamera(runtime, *cameras, "HelicopterTV", "Heli Cam");
        heli->transform->Root().gameObject->AddComponent<HelicopterTV>()->heliCamera = heli;
        sign = AddRaceCamera(runtime, *cameras, "DistSign", "DistCamFinish (AC)");
        sign->transform->SetPosition({0, 2, 300});
        signView = sign->gameObject->AddComponent<FinishLineCamera>();
        signView->distThresholdFocusMeters = 520;  // as the boards are set up
        finish = AddRaceCamera(runtime, *cameras, "RF_FinishLine", "Finish Line Camera");
        finish->transform->SetPosition({0, 3, 500});
        startLine = AddRaceCamera(runtime, *cameras, "RF_StartLine", "Start Line Camera");
        session->startLineCamera = startLine;
        session->finishLineCamera = finish;
        motoCamera = AddRaceCamera(runtime, *cameras, "Moto0Front", "Moto 1 Front Camera");
        moto = motoCamera->transform->Root().gameObject->AddComponent<Moto>();
        moto->motoCamera = motoCamera;
        moto->frontMoto = true;
        moto->tvChance = 1;
        session->motos.push_back(moto);
        cameras->SetCamera(heli, false, false);
        cameras->TVMode = true;
        cameras->onCut = [this](const CameraManager::Cut& cut) { cuts.push_back(cut); };
    }

    // A rider `toFinish` units from the finish at z = 500 - toFinish.
    Handle<Player> Rider(const std::string& id, float toFinish, bool rolledOut = true) {
        Handle<Player> player = MakeRider(id, nullptr);
        player->transform->SetPosition({0, 0, 500 - toFinish});
        player->riderController->_distanceFromFinish = toFinish;
        player->riderAI->rolledOut = rolledOut;
        session->players.push_back(player);
        return player;
    }

    void Race(const std::vector<std::vector<Handle<Player>>>& groups) {
        Kelm::Session::BunchList bunches;
        std::vector<Handle<Player>> order;
        for (const auto& group : groups) {
            bunches.push_back(std::make_shared<Kelm::Bunch>(group));
            order.insert(order.end(), group.begin(), group.end());
        }
        session->SetBunches(std::move(bunches));
        session->SetPlayersSorted(order);
        session->playersTotal = static_cast<int>(order.size());
    }

    // Half a minute of game time with the director idle, so that "now" is well past the
    // shortest hold.
    void Warm() {
        const Kelm::SessionType type = session->type;
        session->type = Kelm::SessionType::Training;
        Ride(30);
        session->type = type;
    }

    void Ride(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame); ++i)
            runtime.Step(Frame);
    }

    std::string Active() const { return ActiveCameraName(*cameras); }
};

// A break of two 30 s ahead of a bunch of four, far from the finish: every shot is about
// the break (the helicopter and the break's motorbike follow its front), and no shot is cut
// before it has run the TV interval (at least -5 s) plus 15 s, plus 40 s after a motorbike
// shot with tvChance 1.
TEST_F(DirectorTest, ABreakAheadHoldsEachShotAndFilmsTheBreak) {
    std::vector<Handle<Player>> breakaway{Rider("away1", 20000), Rider("away2", 20001)};
    std::vector<Handle<Player>> bunch;
    for (int i = 0; i < 4; ++i)
        bunch.push_back(Rider("bunch" + std::to_string(i), 20500 + static_cast<float>(i)));
    Race({breakaway, bunch});
    // The motorbike films the break from 20 units ahead.
    moto->transform->SetPosition(breakaway[0]->transform->Position() + Vector3{2.6f, 0, 20});
    runtime.Step(Frame);
    ASSERT_TRUE(moto->TargetPlayer() == breakaway[0]);
    moto->distanceTest = 20;

    Ride(400);
    ASSERT_GE(cuts.size(), 3u) << "the director cut between its cameras";
    std::string seen;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const CameraManager::Cut& cut = cuts[i];
        const std::string name = cut.camera->gameObject->name;
        SCOPED_TRACE(name + " at " + std::to_string(cut.time));
        seen += name + ";";
        EXPECT_TRUE(name == "Heli Cam" || name == "Moto 1 Front Camera");
        EXPECT_TRUE(cut.subject == breakaway[0]) << "about the front of the race";
        if (i > 0) {
            const bool afterMoto = cuts[i - 1].camera == motoCamera;
            EXPECT_GE(cut.time - cuts[i - 1].time, afterMoto ? 50.0 : 10.0);
        }
    }
    EXPECT_NE(seen.find("Heli Cam"), std::string::npos);
    EXPECT_NE(seen.find("Moto 1 Front Camera"), std::string::npos);
}

// A bunch sprint: the front rider at 300 m (200 units) out is shown by the distance board
// camera nearest to him, cut at once; a board without a clear view gives the helicopter; from
// 100 units the finish line camera.
TEST_F(DirectorTest, ABunchSprintGoesToTheBoardThenTheFinishLine) {
    std::vector<Handle<Player>> bunch;
    for (int i = 0; i < 5; ++i)
        bunch.push_back(Rider("sprinter" + std::to_string(i), 200 + static_cast<float>(i)));
    Race({bunch});
    Warm();
    // A shot that began just now is cut all the same.
    cameras->lastTVCameraSwitch = Engine::Time::TimeSinceStart();
    runtime.Step(Frame);
    EXPECT_EQ(Active(), "DistCamFinish (AC)");
    EXPECT_TRUE(cameras->LookingAtPlayer == bunch[0]);

    signView->IsClearToTargetRoutine = false;
    signView->lastClearcast = 1e9;  // keep the blocked view for this step
    runtime.Step(Frame);
    EXPECT_EQ(Active(), "Heli Cam") << "no clear view from the board";

    signView->IsClearToTargetRoutine = true;
    for (const Handle<Player>& rider : bunch)
        rider->riderController->_distanceFromFinish = 80;
    runtime.Step(Frame);
    EXPECT_EQ(Active(), "Finish Line Camera");
    ASSERT_FALSE(cuts.empty());
    EXPECT_TRUE(cuts.back().holdWaived);
}

// A time trial: while the front rider waits on the ramp the start line camera is on air.
TEST_F(DirectorTest, ATimeTrialStartIsShownOnTheRampCamera) {
    session->discipline = Kelm::Discipline::TimeTrial;
    Handle<Player> onRamp = Rider("first", 9000, false);
    Handle<Player> waiting = Rider("second", 9000, false);
    Race({{onRamp, waiting}});
    cameras->lastTVCameraSwitch = -100;
    runtime.Step(Frame);
    EXPECT_EQ(Active(), "Start Line Camera");
    EXPECT_FALSE(cameras->LookingAtPlayer);
}

// Once everyone has finished the finish line camera stays on air.
TEST_F(DirectorTest, EveryoneFinishedShowsTheFinishLine) {
    Race({});
    session->results.emplace_back();  // the last rider is in
    Warm();
    runtime.Step(Frame);
    EXPECT_EQ(Active(), "Finish Line Camera");
}

// With TV mode on outside a race (a training ride) the director leaves the camera alone, and
// asking for a camera the ride does not have is skipped with a log line.
TEST_F(DirectorTest, ATrainingRideHasNoDirectorAndAMissingCameraIsSkipped) {
    session->type = Kelm::SessionType::Training;
    Race({{Rider("alone", 5000)}});
    cameras->SetCamera(startLine, false, false);
    Ride(100);
    EXPECT_EQ(Active(), "Start Line Camera");
    EXPECT_TRUE(cuts.empty());

    runtime.DestroyImmediate(*heli->transform->Root().gameObject);
    Engine::LogCapture log;
    EXPECT_FALSE(cameras->SetCamera("helicopter", true, false, false));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "helicopter is not part of the cameras list"),
              1);
    EXPECT_EQ(Active(), "Start Line Camera");
    cameras->TVMode = false;
    cameras->cameraIndex = 3;
    cameras->GoToTVModeTap();  // TV mode starts on a helicopter that is not there
    runtime.Step(Frame);
    EXPECT_EQ(Active(), "Start Line Camera");
}

}  // namespace
