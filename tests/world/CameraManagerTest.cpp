/*
 * Drives a CameraManager inside a small test world and checks which camera is active after picks
 * by name, by handle, by distance and by cycling. Every test starts from the same five registered
 * cameras, and the order of registration matters because the cycle walks the list by position.
 * Picks take effect at once, while the label, the master camera, the listener and the far clip are
 * checked after a frame has run. Whether a session is online decides what position 0 of the cycle
 * means.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/Content/Curves.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/World/Session.h"
#include "WorldFixture.h"
#include "engine/Audio/AudioListener.h"
#include "engine/UI/UI.h"
#include "support/RaceCameras.h"

using Engine::Handle;

namespace {

// A camera manager with the rider's orbit camera "Camera" under "Main Camera", the
// helicopter's, two motorbike cameras and an automatic distance-board camera, registered in
// that order, and a label it writes the camera's name on.
struct CameraManagerTest : WorldFixture {
    CameraManager* cameras = nullptr;
    // Handles, not raw pointers, because tests destroy some of these objects and then still pass
    // or compare the handle.
    Handle<Engine::Camera> rig, heli, motoFront, motoRear, board;
    Handle<Engine::Text> label;

    // The base set-up has to come first: the result of Find("Game") is used unchecked, so that
    // object must already exist.
    void SetUp() override {
        WorldFixture::SetUp();
        cameras = runtime.Find("Game")->AddComponent<CameraManager>().Get();
        // The order of these calls fixes the positions that tests write into cameraIndex: rig 0,
        // heli 1, motoFront 2, motoRear 3, board 4.
        rig = Add("Main Camera", "Camera");
        heli = Add("HelicopterTV", "Heli Cam");
        motoFront = Add("Moto0Front", "Moto 1 Front Camera");
        motoRear = Add("Moto0Rear", "Moto 1 Rear Camera");
        board = Add("DistSign", "DistCamFinish (AC)");
        auto labelObject = runtime.CreateObject("CameraLabel");
        Engine::RectTransform::Ensure(*labelObject);
        label = labelObject->AddComponent<Engine::Text>();
        cameras->cameraLabel = label;
        runtime.Step();
    }

    Handle<Engine::Camera> Add(const std::string& root, const std::string& name) {
        return AddRaceCamera(runtime, *cameras, root, name);
    }

    std::string Active() const { return ActiveCameraName(*cameras); }

    // Going online turns position 0 of the cycle from TV mode into plain camera 0, the rider's
    // own.
    void OnlineSession() {
        world->session = std::make_shared<Kelm::Session>();
        world->session->online = true;
    }
};

TEST_F(CameraManagerTest, PicksTheCameraByALooseName) {
    // Case is ignored and a part of the name is enough, on the camera or on its root object:
    // "helicopter" is found only in the root "HelicopterTV", "MOTO 1 rear" only in the camera's
    // own name.
    const std::pair<const char*, const char*> cases[] = {
        {"main", "Camera"},  // through its root object's name
        {"helicopter", "Heli Cam"},
        {"MOTO 1 rear", "Moto 1 Rear Camera"},
        {"moto", "Moto 1 Front Camera"},  // without shuffling, the first in the list
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // The second argument marks a pick by hand and the last one asks for shuffling among the
        // matches.
        cameras->SetCamera(name, false, true, false);
        EXPECT_EQ(Active(), expected);
    }
}

TEST_F(CameraManagerTest, AMissingCameraIsSkippedWithALogLineAndChangesNothing) {
    cameras->SetCamera("helicopter", false, false, false);
    {
        Engine::LogCapture log;
        EXPECT_FALSE(cameras->SetCamera("blimp", true, true, false));
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "blimp is not part of the cameras list"), 1);
        EXPECT_EQ(Active(), "Heli Cam");
    }
    runtime.DestroyImmediate(*motoFront->gameObject);
    cameras->SetCamera("moto", false, true, false);
    EXPECT_EQ(Active(), "Moto 1 Rear Camera") << "a destroyed camera is passed over";
    // The helicopter goes active before the rear motorbike camera is destroyed, so a failed pick
    // has a live camera to stay on.
    cameras->SetCamera(heli, false, false);
    runtime.DestroyImmediate(*motoRear->gameObject);
    EXPECT_FALSE(cameras->SetCamera("moto", false, true, true));
    EXPECT_FALSE(cameras->SetCamera(motoRear, false, false)) << "a destroyed camera";
    EXPECT_EQ(Active(), "Heli Cam") << "the active camera stays when the pick fails";
}

TEST_F(CameraManagerTest, StepsBackAndFindsTheNearestCamera) {
    // The helicopter and the board are placed far off, so near the origin only the rig and the
    // motorbike cameras compete. From {8, 0, 0} the front one is 2 away; from {0, 0, 0} both are
    // 10 away and the one registered first wins.
    heli->transform->SetPosition({0, 50, 0});
    motoFront->transform->SetPosition({10, 0, 0});
    motoRear->transform->SetPosition({-10, 0, 0});
    board->transform->SetPosition({100, 0, 0});
    EXPECT_TRUE(cameras->FindNearestCamera({1, 0, 0}, "") == rig);
    EXPECT_TRUE(cameras->FindNearestCamera({8, 0, 0}, "") == motoFront);
    EXPECT_TRUE(cameras->FindNearestCamera({0, 0, 0}, "moto") == motoFront)
        << "the earlier of two equally near cameras";
    // Matches through the root object's name, since "DistCamFinish (AC)" does not contain
    // "distsign".
    EXPECT_TRUE(cameras->FindNearestCamera({0, 0, 0}, "distsign") == board);
    EXPECT_FALSE(cameras->FindNearestCamera({0, 0, 0}, "blimp"));

    // Removing the active camera steps the cycle back first; the removed camera is gone.
    cameras->TVMode = true;  // the next manual pick ends TV mode
    // Position 3 is the rear motorbike camera, so its removal steps back to 2, the front one. The
    // two PrevCamera calls then reach 1, the helicopter, and 0.
    cameras->cameraIndex = 3;
    cameras->SetCamera(motoRear, false, false);
    cameras->RemoveCamera(motoRear);
    EXPECT_EQ(Active(), "Moto 1 Front Camera");
    EXPECT_FALSE(cameras->FindCamera("rear"));
    cameras->PrevCamera();
    EXPECT_EQ(Active(), "Heli Cam");
    cameras->PrevCamera();  // position 0 offline is TV mode again
    EXPECT_TRUE(cameras->TVMode);
    EXPECT_EQ(cameras->ActiveCameraSmartName(), "Heli Cam");
    cameras->SetCamera(motoFront, false, false);
    EXPECT_EQ(cameras->ActiveCameraSmartName(), "Moto");
    cameras->KillCamera();
    EXPECT_EQ(cameras->ActiveCameraSmartName(), "");
}

TEST_F(CameraManagerTest, TheMasterAndTheListenerFollowTheActiveCamera) {
    // The master is not added to the list, so it can't be picked; it only copies the active
    // camera.
    auto master = runtime.CreateObject("Main Camera")->AddComponent<Engine::Camera>();
    cameras->masterCamera = master;
    auto listener = runtime.CreateObject("AudioListener");
    cameras->audioListener = listener->AddComponent<Engine::AudioListener>();
    motoFront->fieldOfView = 12;
    motoFront->cullingMask = 0x55;
    motoFront->transform->SetPosition({3, 4, 5});
    auto curves = runtime.CreateObject("TuningCurves")->AddComponent<Kelm::Curves>();
    // The far clip is the curve's value at the setting times 10000, so these keys span 0 to 2000
    // units. The expected value is read from the curve itself and doesn't depend on how it blends
    // between keys.
    curves->cameraFarCurve.AddKey(0, 0);
    curves->cameraFarCurve.AddKey(1, 0.2f);
    CameraManager::FarClipPlane = 0.5f;
    cameras->SetCamera(motoFront, false, false);
    runtime.Step();
    EXPECT_NEAR(motoFront->farClipPlane, curves->cameraFarCurve.Evaluate(0.5f) * 10000, 1e-3f);
    EXPECT_EQ(master->fieldOfView, 12);
    EXPECT_EQ(master->cullingMask, 0x55);
    EXPECT_EQ(master->transform->Position(), (Engine::Vector3{3, 4, 5}));
    EXPECT_EQ(listener->transform.Position(), (Engine::Vector3{3, 4, 5}));
    EXPECT_EQ(master->farClipPlane, motoFront->farClipPlane);
    // The far clip reaches only the camera active when the setting changed.
    const float motoFar = motoFront->farClipPlane;
    cameras->SetCamera(heli, false, false);
    const float heliFar = heli->farClipPlane;
    runtime.Step();
    EXPECT_EQ(heli->farClipPlane, heliFar);
    EXPECT_EQ(motoFront->farClipPlane, motoFar);
    // The setting is static and outlives this test, so 0.5 must not leak into later ones. The
    // checks above are EXPECTs, which don't return early, so a failed one still lets this line
    // run.
    CameraManager::FarClipPlane = 0.8f;
}

TEST_F(CameraManagerTest, ShufflingPicksAmongTheMatchingCameras) {
    std::set<std::string> picked;
    // If both cameras are equally likely, 40 picks miss one of them with a chance of 2 x 0.5^40,
    // about 2 in a trillion.
    for (int i = 0; i < 40; ++i) {
        cameras->SetCamera("moto", false, true, true);
        picked.insert(Active());
    }
    EXPECT_EQ(picked, (std::set<std::string>{"Moto 1 Front Camera", "Moto 1 Rear Camera"}));
}

TEST_F(CameraManagerTest, AnAutomaticCameraIsOnlyChosenAutomatically) {
    cameras->SetCamera(board, false, false);
    EXPECT_EQ(Active(), "DistCamFinish (AC)");

    // Chosen by hand it is stepped over to the camera after it, here the cycle's start, which
    // offline is TV mode on the helicopter.
    Engine::LogCapture log;
    cameras->SetCamera("distcam", true, true, false);
    EXPECT_EQ(Active(), "Heli Cam");
    EXPECT_TRUE(cameras->TVMode);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Skip auto camera"), 1);
    runtime.Step();
    EXPECT_EQ(label->text, "TV Mode");
}

TEST_F(CameraManagerTest, CyclingByHandOfflineAndOnline) {
    cameras->cameraIndex = 0;
    // Offline, position 0 of the cycle is TV mode; the automatic board camera is stepped over.
    const std::pair<const char*, bool> offline[] = {
        {"Heli Cam", false}, {"Moto 1 Front Camera", false}, {"Moto 1 Rear Camera", false},
        {"Heli Cam", true},   // past the board camera, the cycle wraps to TV mode
        {"Heli Cam", false},  // the next cycle ends TV mode on camera 1
    };
    for (const auto& [expected, tv] : offline) {
        SCOPED_TRACE(expected);
        // The positions visited are 1, 2, 3, then 0 after passing the board at 4, then 1 again.
        cameras->CycleCamera();
        EXPECT_EQ(Active(), expected);
        EXPECT_EQ(cameras->TVMode, tv);
    }
    runtime.Step();
    EXPECT_EQ(label->text, "Heli Cam");
    EXPECT_GT(cameras->lastCameraCycle, 0);

    OnlineSession();
    cameras->cameraIndex = 3;
    cameras->CycleCamera();
    EXPECT_EQ(Active(), "Camera") << "online there is no TV mode: past the board comes camera 0";
    EXPECT_FALSE(cameras->TVMode);
    runtime.Step();
    EXPECT_EQ(label->text, "Player");
}

TEST_F(CameraManagerTest, TheLabelClearsAfterFiveSeconds) {
    cameras->SetCamera("moto", true, true, false);
    runtime.Step();
    EXPECT_EQ(label->text, "Moto 1 Front Camera");
    // Sixty steps count as one second. The second pick comes at 4 s and the label is checked at 8
    // s, when a timer that had not restarted would have cleared it at 5 s. Two more seconds make 6
    // s since that pick, and it is empty.
    for (int i = 0; i < 4 * 60; ++i)
        runtime.Step();
    cameras->SetCamera("helicopter", true, true, false);  // restarts the five seconds
    for (int i = 0; i < 4 * 60; ++i)
        runtime.Step();
    EXPECT_EQ(label->text, "Heli Cam");
    for (int i = 0; i < 2 * 60; ++i)
        runtime.Step();
    EXPECT_EQ(label->text, "");
}

TEST_F(CameraManagerTest, NoCyclingWhileThePodiumRuns) {
    cameras->SetCamera(rig, false, false);
    world->PodiumActive = true;
    cameras->CycleCamera();
    EXPECT_EQ(Active(), "Camera");
    // A refused cycle must not leave a time stamp either; a successful one sets this above 0.
    EXPECT_EQ(cameras->lastCameraCycle, 0);
}

// Online, with only automatic cameras left, stepping over them ends after one lap.
TEST_F(CameraManagerTest, OnlyAutomaticCamerasEndTheStepping) {
    OnlineSession();
    for (const auto* camera : {&rig, &heli, &motoFront, &motoRear})
        runtime.DestroyImmediate(*(*camera)->gameObject);
    // A second automatic camera gives the stepping more than one to pass. The check below accepts
    // either, as only the "(AC)" mark is looked for.
    Add("DistSign", "DistCamFinish (AC) 2");
    Engine::LogCapture log;
    cameras->CycleCamera();
    EXPECT_TRUE(Active().find("(AC)") != std::string::npos);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "No camera to pick by hand"), 1);
}

}  // namespace
