// The player's own cameras on known positions, run by the frame loop: the orbit rig's target
// tuning, the master camera's post-processing, and the walking first-person camera.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "BootedGame.h"
#include "Scripts/Presentation/CameraCollision.h"
#include "Scripts/Presentation/CameraController.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/CameraProperties.h"
#include "Scripts/Presentation/FirstPersonController.h"
#include "Scripts/Presentation/MasterCamera.h"
#include "Scripts/World/Session.h"
#include "WorldFixture.h"
#include "engine/Input/InputSystem.h"
#include "engine/Physics/BoxCollider.h"
#include "engine/Physics/CharacterController.h"
#include "engine/Render/Camera.h"
#include "engine/Render/PostProcessVolume.h"

using Engine::Handle;
using Engine::Vector3;

namespace {

struct PlayerCamerasTest : WorldFixture {
    std::shared_ptr<Kelm::Session> session = std::make_shared<Kelm::Session>();
    CameraManager* cameras = nullptr;

    void SetUp() override {
        WorldFixture::SetUp();
        world->session = session;
        cameras = runtime.Find("Game")->AddComponent<CameraManager>().Get();
    }

    // The orbit rig: "Main Camera" with its camera on the child "Camera".
    CameraController& Rig() {
        auto rig = runtime.CreateObject("Main Camera");
        auto lens = runtime.CreateObject("Camera", &rig->transform);
        lens->AddComponent<Engine::Camera>()->SetEnabled(false);
        CameraController& controller = *rig->AddComponent<CameraController>();
        controller.distance = 5;
        return controller;
    }
};

// A rider carrying camera properties is followed farther away by their distance offset; the
// offset is read when the target changes, not every frame.
TEST_F(PlayerCamerasTest, TheRigKeepsTheTargetsExtraDistance) {
    CameraController& rig = Rig();
    Handle<Player> near = MakeRider("near", nullptr);
    Handle<Player> far = MakeRider("far", nullptr);
    far->transform->SetPosition({20, 0, 0});
    auto properties = far->gameObject->AddComponent<CameraProperties>();
    properties->distanceOffset = 2;
    session->SetActivePlayer(far);
    runtime.RunFrames(3 * 60);
    ASSERT_TRUE(rig.RigActive()) << "the rig's camera is on air from its first frame";
    EXPECT_FLOAT_EQ(rig.distanceOffset, 2);
    EXPECT_NEAR(Vector3::Distance(rig.transform->Position(), far->transform->Position()), 7, 0.05f);

    properties->distanceOffset = 5;
    runtime.RunFrames(10);
    EXPECT_FLOAT_EQ(rig.distanceOffset, 2) << "read again only for a new target";

    session->SetActivePlayer(near);
    runtime.RunFrames(3 * 60);
    EXPECT_FLOAT_EQ(rig.distanceOffset, 0);
    EXPECT_NEAR(Vector3::Distance(rig.transform->Position(), near->transform->Position()), 5,
                0.05f);

    // A TV camera on air: the rig waits at its pose.
    auto tv = runtime.CreateObject("TV Camera");
    tv->transform.SetPosition({0, 50, -30});
    auto tvLens = tv->AddComponent<Engine::Camera>();
    cameras->AddCamera(tvLens, true);
    runtime.RunFrames(5);
    EXPECT_LT(Vector3::Distance(rig.transform->Position(), {0, 50, -30}), 1e-4f);
}

// The master camera takes the profile of the camera on air (its own when that camera has
// none), and the motion blur of that profile follows the player's setting.
TEST_F(PlayerCamerasTest, TheMasterCameraTakesTheActiveCamerasPostProcessing) {
    auto masterObject = runtime.CreateObject("Master Camera");
    masterObject->AddComponent<Engine::Camera>();
    auto masterVolume = masterObject->AddComponent<Engine::PostProcessVolume>();
    masterVolume->profile->motionBlur.emplace();
    masterObject->AddComponent<MasterCamera>();
    const auto own = masterVolume->profile;

    const auto camera = [&](const char* name, int blur) {
        auto object = runtime.CreateObject(name);
        auto lens = object->AddComponent<Engine::Camera>();
        lens->SetEnabled(false);
        if (blur >= 0) {
            auto volume = object->AddComponent<Engine::PostProcessVolume>();
            if (blur == 1)
                volume->profile->motionBlur.emplace();
        }
        cameras->AddCamera(lens, false);
        return lens;
    };
    const Handle<Engine::Camera> bare = camera("Bare", -1);
    const Handle<Engine::Camera> blurred = camera("Blurred", 1);
    const Handle<Engine::Camera> sharp = camera("Sharp", 0);
    runtime.RunFrames(2);
    ASSERT_TRUE(cameras->masterCamera);

    struct Case {
        const Engine::Camera* onAir;
        bool setting;
        bool ownProfile;
        bool blurs;
    };
    const Case cases[] = {
        {bare.Get(), true, true, true},     {bare.Get(), false, true, false},
        {blurred.Get(), true, false, true}, {blurred.Get(), false, false, false},
        {sharp.Get(), true, false, false},  {bare.Get(), true, true, true},
    };
    for (const Case& c : cases) {
        cameras->SetCamera(c.onAir->gameObject->GetComponent<Engine::Camera>(), false, false);
        world->MotionBlurEnabled = c.setting;
        runtime.RunFrames(2);
        const std::string label =
            c.onAir->gameObject->name + (c.setting ? " with blur set" : " without");
        EXPECT_EQ(masterVolume->profile == own, c.ownProfile) << label;
        EXPECT_EQ(masterVolume->ActiveMotionBlur() != nullptr, c.blurs) << label;
    }
}

// The walking camera: it falls onto the ground and stands there, walks forward at its speed
// where it faces, turns with the mouse and tilts its camera no further than 89 degrees.
TEST(FirstPersonCamera, WalksWhereItFacesAndLooksAround) {
    Engine::Runtime runtime;
    auto ground = runtime.CreateObject("Ground");
    ground->transform.SetPosition({0, -0.5f, 0});
    auto floor = ground->AddComponent<Engine::BoxCollider>();
    floor->size = {200, 1, 200};
    floor->Refresh();
    auto walker = runtime.CreateObject("Walker");
    walker->transform.SetPosition({0, 3, 0});
    auto eye = runtime.CreateObject("Camera", &walker->transform);
    eye->AddComponent<Engine::Camera>();
    walker->AddComponent<Engine::CharacterController>();
    auto person = walker->AddComponent<FirstPersonController>();
    Engine::InputSystem& input = runtime.Input();
    EXPECT_TRUE(input.CursorLocked());

    runtime.RunFrames(3 * 60);
    const float standing = walker->transform.Position().y;
    EXPECT_NEAR(standing, 1.0f, 0.1f) << "the capsule's centre one unit above the ground";

    const auto key = [&](Engine::KeyCode code, bool down) {
        Engine::InputEvent event;
        event.kind = down ? Engine::InputEvent::Kind::KeyDown : Engine::InputEvent::Kind::KeyUp;
        event.key = code;
        input.Queue(event);
    };
    key(Engine::KeyCode::W, true);
    runtime.RunFrames(60);
    key(Engine::KeyCode::W, false);
    runtime.RunFrames(1);
    Vector3 at = walker->transform.Position();
    EXPECT_NEAR(at.z, person->moveSpeed, 0.2f) << "one second at its speed";
    EXPECT_NEAR(at.x, 0, 0.01f);
    EXPECT_NEAR(at.y, standing, 0.05f);

    // The mouse 45 pixels right turns it 90 degrees; walking then goes along +x.
    Engine::InputEvent move;
    move.kind = Engine::InputEvent::Kind::PointerMove;
    move.position = input.MousePosition() + Engine::Vector2{45, 0};
    input.Queue(move);
    runtime.RunFrames(1);
    EXPECT_LT(Vector3::Distance(walker->transform.Forward(), Vector3::right), 1e-3f);
    key(Engine::KeyCode::W, true);
    runtime.RunFrames(60);
    key(Engine::KeyCode::W, false);
    runtime.RunFrames(1);
    EXPECT_NEAR(walker->transform.Position().x - at.x, person->moveSpeed, 0.2f);

    // A long upward drag of the mouse stops at 89 degrees up.
    move.position = input.MousePosition() + Engine::Vector2{0, 500};
    input.Queue(move);
    runtime.RunFrames(1);
    EXPECT_FLOAT_EQ(person->pitch, -FirstPersonController::PitchLimit);
    EXPECT_NEAR(Vector3::Angle(eye->transform.Forward(), Vector3::up), 1.0f, 0.05f);

    runtime.DestroyImmediate(*walker);
    EXPECT_FALSE(input.CursorLocked()) << "the cursor comes back with the camera gone";
}

// The base scene gives the player's orbit rig, on air from the start and kept out of the
// ground but not of the riders, and the filming keys that reach it: H a television camera, P
// the player's own camera again.
TEST(PlayerCameraContent, TheBaseSceneGivesTheRigAndTheKeysThatReachIt) {
    setenv("TAVRIN_DEBUG_TOOLS", "1", 1);
    Engine::Runtime runtime;
    const ::testing::AssertionResult booted = BootToStartMenu(runtime);
    unsetenv("TAVRIN_DEBUG_TOOLS");
    ASSERT_TRUE(booted);
    CameraController* rig = CameraController::Instance();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->gameObject->name, "Main Camera");
    ASSERT_NE(rig->Camera(), nullptr);
    CameraManager& cameras = *CameraManager::Instance();
    EXPECT_EQ(CameraManager::Active(), rig->Camera());
    EXPECT_TRUE(cameras.FindCamera("Main Camera").Get() == rig->Camera());
    EXPECT_TRUE(cameras.OnPlayerCamera());
    const auto collision = rig->gameObject->GetComponent<CameraCollision>();
    ASSERT_TRUE(collision);
    EXPECT_NE(collision->collisionLayers & 1, 0) << "terrain and furniture";
    EXPECT_EQ(collision->collisionLayers & (1 << 18), 0) << "never the riders' bodies";

    auto heli = runtime.CreateObject("HelicopterTV");
    auto lens =
        runtime.CreateObject("HeliCamera", &heli->transform)->AddComponent<Engine::Camera>();
    lens->SetEnabled(false);
    cameras.AddCamera(lens, false);
    const auto press = [&](Engine::KeyCode key) {
        Engine::InputEvent event;
        event.kind = Engine::InputEvent::Kind::KeyDown;
        event.key = key;
        runtime.Input().Queue(event);
        runtime.Step();
        event.kind = Engine::InputEvent::Kind::KeyUp;
        runtime.Input().Queue(event);
        runtime.Step();
    };
    press(Engine::KeyCode::H);
    EXPECT_EQ(CameraManager::Active(), lens.Get());
    press(Engine::KeyCode::P);
    EXPECT_EQ(CameraManager::Active(), rig->Camera());
}

}  // namespace
