// The line cameras, the motorbike's lens and the time-trial boards on known positions, run by
// the frame loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Scripts/Content/Race.h"
#include "Scripts/Presentation/FinishLineCamera.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Presentation/StartLineTT.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/SessionRacing.h"
#include "WorldFixture.h"
#include "engine/Render/Camera.h"
#include "engine/UI/Text.h"

using Engine::Handle;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

struct CameraRigsTest : WorldFixture {
    std::shared_ptr<Kelm::Session> session = std::make_shared<Kelm::Session>();

    void SetUp() override {
        WorldFixture::SetUp();
        session->type = Kelm::SessionType::Racing;
        world->session = session;
    }

    Handle<Player> Rider(const std::string& id, const Vector3& at, float toFinish) {
        Handle<Player> player = MakeRider(id, nullptr);
        player->transform->SetPosition(at);
        player->riderController->_distanceFromFinish = toFinish;
        session->players.push_back(player);
        session->SetPlayersSorted(session->players);
        session->playersTotal = static_cast<int>(session->players.size());
        session->SetBunches({std::make_shared<Kelm::Bunch>(session->players)});
        return player;
    }

    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            runtime.Step(0.02f);
    }
};

// The finish camera takes the front rider only within its threshold: at 60 units out it has
// no target and looks along its parent; at 49 it snaps onto him and zooms to
// (1 - d / 60) x 60 degrees.
TEST_F(CameraRigsTest, TheFinishCameraSnapsOntoTheFrontRiderWithinItsReach) {
    auto line = runtime.CreateObject("RF_FinishLine");
    line->transform.SetRotation(Quaternion::Euler(0, 90, 0));  // the line faces +x
    auto object = runtime.CreateObject("Camera", &line->transform);
    auto lens = object->AddComponent<Engine::Camera>();
    lens->fieldOfView = 30;
    auto view = object->AddComponent<FinishLineCamera>();
    Handle<Player> front = Rider("front", {0, 0, 10}, 60);
    runtime.RunFrames(10 * 60);  // past the first 8 s hold
    EXPECT_FALSE(view->targetPlayer);
    EXPECT_LT(Vector3::Distance(object->transform.Forward(), {1, 0, 0}), 0.01f);
    EXPECT_NEAR(lens->fieldOfView, 30, 1e-3f) << "no target, no zoom";

    front->riderController->_distanceFromFinish = 49;
    runtime.RunFrames(9 * 60);
    ASSERT_TRUE(view->targetPlayer == front);
    const Vector3 toRider =
        (front->transform->Position() + Vector3{0, 1.1f, 0} - object->transform.Position())
            .Normalized();
    EXPECT_LT(Vector3::Distance(object->transform.Forward(), toRider), 0.01f);
    EXPECT_NEAR(lens->fieldOfView, (1 - 10.0f / 60) * 60, 0.5f);
    EXPECT_TRUE(view->IsClearToTarget()) << "nothing stands between camera and rider";

    // A removed rider is never read again: the camera lets go of him.
    runtime.DestroyImmediate(*front->gameObject);
    runtime.RunFrames(9 * 60);
    EXPECT_FALSE(view->targetPlayer);
    EXPECT_FALSE(view->IsClearToTarget());
}

// The motorbike's lens: (1 - d / lensLimit) x 60 degrees between 5 and 60, eased.
TEST_F(CameraRigsTest, TheMotorbikeZoomsWithTheDistanceToItsRider) {
    Handle<Player> rider = Rider("filmed", {0, 0, 0}, 5000);
    rider->riderAI->rolledOut = true;
    auto bike = runtime.CreateObject("Moto0Front");
    bike->transform.SetPosition({30, 0, 0});
    auto camera = runtime.CreateObject("Moto 1 Front Camera", &bike->transform)
                      ->AddComponent<Engine::Camera>();
    auto moto = bike->AddComponent<Moto>();
    moto->motoCamera = camera;
    moto->frontMoto = true;
    runtime.RunFrames(30 * 60);
    ASSERT_TRUE(moto->TargetPlayer() == rider);
    EXPECT_NEAR(camera->fieldOfView, (1 - 30.0f / 50) * 60, 0.5f);
    bike->transform.SetPosition({60, 0, 0});
    runtime.RunFrames(30 * 60);
    EXPECT_NEAR(camera->fieldOfView, 5, 0.5f) << "past the lens limit";

    // Its rider gone, the motorbike tags none and stays where it is.
    runtime.DestroyImmediate(*rider->gameObject);
    session->SetBunches({std::make_shared<Kelm::Bunch>()});
    runtime.RunFrames(60);
    EXPECT_FALSE(moto->TargetPlayer());
}

TEST(StartLineBoards, CountDownTheWholeSecondsAndShowGoAroundAStart) {
    struct Case {
        double left, since;
        const char* text;
    };
    const Case cases[] = {{14.7, 6, "14"}, {0.4, 19.6, "0"}, {18, 2, "GO"}, {0, 30, "GO"}};
    for (const Case& c : cases)
        EXPECT_EQ(StartLineTT::Countdown(c.left, c.since), c.text) << c.left << " " << c.since;
}

// The gantry's boards: the rider on the ramp in capitals with the countdown; nobody on the
// ramp, or a rider whose object is gone, leaves them blank but for the session's name.
TEST_F(CameraRigsTest, TheStartBoardsShowTheRiderOnTheRampAndNothingStale) {
    auto race = std::make_shared<Kelm::Race>();
    race->name = "Hill Time Trial";
    race->format = Kelm::RaceFormat::IndividualTimeTrial;
    auto racing = std::make_shared<Kelm::SessionRacing>(
        nullptr, nullptr, Kelm::Discipline::TimeTrial, std::vector<std::shared_ptr<Kelm::Rider>>{},
        36000.0f, Kelm::Weather::Clear, race);
    world->session = racing;
    auto gantry = runtime.CreateObject("Gantry");
    StartLineTT::Side* sides[2];
    auto boards = gantry->AddComponent<StartLineTT>();
    sides[0] = &boards->front;
    sides[1] = &boards->back;
    for (StartLineTT::Side* side : sides) {
        for (Handle<Engine::Text>* text : {&side->left, &side->right, &side->top, &side->topSub})
            *text = runtime.CreateObject("Text")->AddComponent<Engine::Text>();
    }
    const auto shown = [&](const Handle<Engine::Text>& text) { return text->text; };

    boards->Refresh(*racing);
    EXPECT_EQ(shown(boards->front.top), "");
    EXPECT_EQ(shown(boards->back.left), "");
    EXPECT_NE(shown(boards->front.topSub), "");

    Handle<Player> rider = MakeRider("anna", nullptr);
    rider->rider->firstName = "Anna";
    rider->rider->lastName = "Berg";
    racing->playerOnRamp = rider;
    boards->Refresh(*racing);
    EXPECT_EQ(shown(boards->front.top), "ANNA BERG");
    EXPECT_EQ(shown(boards->back.top), "ANNA BERG");
    EXPECT_EQ(shown(boards->front.left), "GO") << "before the first start";
    EXPECT_EQ(shown(boards->front.right), shown(boards->front.left));

    runtime.DestroyImmediate(*rider->gameObject);
    boards->Refresh(*racing);
    EXPECT_EQ(shown(boards->front.top), "") << "never a stale name";
    EXPECT_EQ(shown(boards->back.left), "");
}

}  // namespace
