#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/UI/YoutubeController.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Input/InputSystem.h"
#include "riders/RiderFixture.h"
#include "support/RaceCameras.h"

using Engine::Handle;
using Engine::KeyCode;

namespace {

// A booted game with the filming tool on, a ride of two rolled-out riders (B in front of A)
// and the race cameras: the rider's orbit camera, the helicopter's and two motorbike cameras.
struct FilmingKeys : RiderFixture {
    CameraManager* cameras = nullptr;
    Handle<Player> a, b;
    std::shared_ptr<Kelm::Session> session;
    Handle<Engine::Camera> heli;

    void SetUp() override {
        RiderFixture::SetUp();
        setenv("TAVRIN_DEBUG_TOOLS", "1", 1);
        cameras = CameraManager::Instance();
        ASSERT_NE(cameras, nullptr);
        ASSERT_NE(World::Instance(), nullptr);
        Add("Main Camera", "Camera");
        heli = Add("HelicopterTV", "Heli Cam");
        Add("Moto0Front", "Moto 1 Front Camera");
        Add("Moto1Rear", "Moto 2 Rear Camera");
        a = MakeRider("A");
        b = MakeRider("B");
        // The base scene's own filming keys would answer every key a second time.
        if (Handle<Engine::GameObject> sceneKeys = runtime.Find("Filming Keys"))
            runtime.DestroyImmediate(*sceneKeys);
        runtime.CreateObject("Filming")->AddComponent<YoutubeController>();
        runtime.Step();
        session = std::make_shared<Kelm::Session>();
        session->players = {a, b};
        session->SetPlayersSorted({b, a});
        World::Instance()->session = session;
        for (const Handle<Player>& p : {a, b}) {
            p->riderAI->rolledOut = true;
            Physiology(p).GoToZone(4);
        }
    }

    void TearDown() override {
        World::Instance()->session.reset();
        unsetenv("TAVRIN_DEBUG_TOOLS");
    }

    Handle<Engine::Camera> Add(const std::string& root, const std::string& name) {
        return AddRaceCamera(runtime, *cameras, root, name);
    }

    // Presses the keys in one frame (in this order) and lets them go in the next.
    void Press(const std::vector<KeyCode>& keys) {
        for (KeyCode key : keys)
            runtime.Input().Queue({.kind = Engine::InputEvent::Kind::KeyDown, .key = key});
        runtime.Step();
        for (KeyCode key : keys)
            runtime.Input().Queue({.kind = Engine::InputEvent::Kind::KeyUp, .key = key});
        runtime.Step();
    }

    std::string Active() const { return ActiveCameraName(*cameras); }
};

TEST_F(FilmingKeys, EachKeyAndTheFirstKeyOfTheFrameWins) {
    struct Case {
        std::vector<KeyCode> keys;
        bool podium;         // the podium ceremony runs
        const char* camera;  // the active camera afterwards ("Camera" before the keys)
        bool tv;             // the director afterwards (on before the keys)
        const char* log;     // a line logged, or ""
    };
    const Case cases[] = {
        {{KeyCode::H}, false, "Heli Cam", false, ""},
        {{KeyCode::P}, false, "Camera", false, ""},
        {{KeyCode::C}, false, "Heli Cam", false, ""},  // camera 1 after camera 0
        {{KeyCode::C}, true, "Camera", false, ""},     // the director is off, but no cycle
        {{KeyCode::T}, false, "Camera", true, "TV MODE ENABLED!"},
        {{KeyCode::Space, KeyCode::T, KeyCode::H}, false, "Heli Cam", false, ""},
        {{KeyCode::Minus, KeyCode::C}, false, "Heli Cam", false, ""},
        {{KeyCode::Equals, KeyCode::Space}, false, "Camera", true, "ATTACK PACE"},
        {{KeyCode::Minus, KeyCode::Equals}, false, "Camera", true, "INCREASE PACE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(static_cast<int>(k.keys.front())));
        cameras->SetCamera("main", false, false, false);
        cameras->cameraIndex = 0;
        cameras->TVMode = true;
        World::Instance()->PodiumActive = k.podium;
        Engine::LogCapture log;
        Press(k.keys);
        EXPECT_EQ(Active(), k.camera);
        EXPECT_EQ(cameras->TVMode, k.tv);
        if (*k.log != '\0')
            EXPECT_EQ(log.Count(Engine::LogLevel::Info, k.log), 1);
        for (const char* other : {"TV MODE ENABLED!", "ATTACK PACE", "INCREASE PACE"}) {
            if (std::string(other) != k.log)
                EXPECT_EQ(log.Count(Engine::LogLevel::Info, other), 0) << other;
        }
    }
    World::Instance()->PodiumActive = false;
}

TEST_F(FilmingKeys, MShowsOneOfTheMotorbikesAtRandom) {
    std::set<std::string> shown;
    for (int i = 0; i < 30; ++i) {
        cameras->TVMode = true;
        Press({KeyCode::M});
        shown.insert(Active());
        EXPECT_FALSE(cameras->TVMode);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"Moto 1 Front Camera", "Moto 2 Rear Camera"}));
}

// A camera the scene lacks is a line in the log; the director and the shot stay.
TEST_F(FilmingKeys, ACameraTheSceneLacksChangesNothing) {
    cameras->SetCamera("main", false, false, false);
    cameras->TVMode = true;
    runtime.DestroyImmediate(*heli->gameObject);
    Engine::LogCapture log;
    Press({KeyCode::H});
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "helicopter is not part of the cameras list"),
              1);
    EXPECT_EQ(Active(), "Camera");
    EXPECT_TRUE(cameras->TVMode);
}

// Space and the pace keys act on the rider the user watches, else on the front rider.
TEST_F(FilmingKeys, RiderKeysActOnTheWatchedRiderElseTheFrontRider) {
    struct Case {
        KeyCode key;
        bool watchA;
    };
    for (const Case k : {Case{KeyCode::Space, true}, Case{KeyCode::Space, false},
                         Case{KeyCode::Equals, true}, Case{KeyCode::Minus, false}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(k.key) << " " << k.watchA);
        session->activePlayer = k.watchA ? a : Handle<Player>();
        for (const Handle<Player>& p : {a, b}) {
            p->riderAI->StopAllRoutines();
            p->riderAI->Attacking = false;
        }
        const float actedBefore = Physiology(k.watchA ? a : b).wpkgTo;
        const float otherBefore = Physiology(k.watchA ? b : a).wpkgTo;
        ASSERT_GT(actedBefore, 0);
        Press({k.key});
        runtime.Step();
        const RiderAI& acted = *(k.watchA ? a : b)->riderAI;
        const RiderAI& other = *(k.watchA ? b : a)->riderAI;
        if (k.key == KeyCode::Space) {
            EXPECT_TRUE(acted.Attacking);
            EXPECT_FALSE(other.Attacking);
        } else {
            const float factor = k.key == KeyCode::Equals ? 1.05f : 0.95f;
            EXPECT_NEAR(Physiology(k.watchA ? a : b).wpkgTo, actedBefore * factor, 0.03f);
            EXPECT_EQ(Physiology(k.watchA ? b : a).wpkgTo, otherBefore);
        }
    }
}

}  // namespace
