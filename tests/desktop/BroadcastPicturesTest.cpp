// Three shots of the broadcast director in a real window (SDL's offscreen driver with Mesa's
// software renderer): the helicopter over the grid, a camera motorbike in the race and the
// finish line. Each picture shows something, the rider the director says is on air is in it
// where the camera model projects him, and no two pictures are alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PictureField.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Presentation/RiderFocus.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/RenderSettings.h"
#include "support/TestMapRecords.h"

using namespace Engine;
using Pictures::Rgb;

namespace {

constexpr float Frame = 0.05f;

struct Shot {
    std::string camera;
    Png::Image picture;
    Vector3 subjectOnScreen;  // pixels from the bottom left, z the depth
};

// Pixels around a point that are not the sky's colour.
int NotSky(const Png::Image& image, const Vector3& at, Rgb sky) {
    const Rect box{at.x - 12, at.y - 12, 24, 24};
    return Pictures::Inside(image, box, sky).differing;
}

// Pixels that differ between two pictures of one size.
int Differing(const Png::Image& a, const Png::Image& b) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
            a.rgba[i + 2] != b.rgba[i + 2])
            ++count;
    }
    return count;
}

TEST(BroadcastPictures, ThreeDirectorShotsShowTheirRider) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    auto runtime = std::make_unique<Runtime>();
    DesktopBackEnd::Options options;
    options.audio = false;
    options.window.vsync = false;
    options.window.width = 640;
    options.window.height = 360;
    std::string error;
    auto backEnd = DesktopBackEnd::Start(*runtime, options, error);
    if (!backEnd)
        GTEST_SKIP() << "no OpenGL can be had here: " << error;
    ASSERT_TRUE(GameBoot::Boot(*runtime));
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime->Destroy(*assets);
    const auto rideUntil = [&](const std::function<bool()>& condition, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame); ++i) {
            if (condition())
                return true;
            runtime->Step(Frame);
        }
        return condition();
    };
    ASSERT_TRUE(
        rideUntil([&] { return runtime->Scenes().GetSceneByName("StartMenu") != nullptr; }, 300));
    Vendor& store = *Vendor::Instance();
    World& world = *World::Instance();
    const std::vector<std::shared_ptr<Kelm::Rider>> entrants = PictureField(store);
    auto session = world.StartRacing(store.races.Get("HighRidge-Classic"), nullptr, entrants, 36000,
                                     Kelm::Weather::Clear, 0, 0, 1, 0, 10);
    ASSERT_TRUE(session);
    ASSERT_TRUE(rideUntil([&] { return session->loaded && !world.SceneLoading; }, 600));
    CameraManager& cameras = *CameraManager::Instance();
    ASSERT_TRUE(cameras.masterCamera) << "the world's camera renders the broadcast";

    const Color skyColour = RenderSettings::Active().skyColor;
    const Rgb sky{static_cast<int>(skyColour.r * 255 + 0.5f),
                  static_cast<int>(skyColour.g * 255 + 0.5f),
                  static_cast<int>(skyColour.b * 255 + 0.5f)};
    std::vector<Shot> shots;
    // Waits for the director to put `camera` on air, lets it settle on its rider, and takes
    // the picture with the rider projected through the master camera.
    const auto take = [&](const char* camera, float seconds) {
        const bool onAir = rideUntil(
            [&] {
                Engine::Camera* active = cameras.activeCamera.Get();
                return active && CameraManager::Matches(*active, camera) && cameras.LookingAtPlayer;
            },
            seconds);
        if (!onAir) {
            const Engine::Camera* active = cameras.activeCamera.Get();
            ADD_FAILURE() << camera << " not on air; on air: "
                          << (active ? active->gameObject->name : "none");
            return false;
        }
        runtime->Step(Frame * 60);  // three seconds to pan and zoom onto the rider
        for (int i = 0; i < 40; ++i)
            runtime->Step(Frame);
        backEnd->CaptureNextFrame();
        runtime->Step(Frame);
        std::optional<Png::Image> picture = backEnd->TakeCapture();
        const Player* subject = cameras.LookingAtPlayer.Get();
        if (!picture || subject == nullptr)
            return false;
        const Engine::Camera& master = *cameras.masterCamera;
        shots.push_back(
            {camera, std::move(*picture), master.WorldToScreenPoint(RiderFocus::Point(*subject))});
        return true;
    };

    // Before the roll-out the helicopter shows the front of the grid; in the race a camera
    // motorbike films its group; at the end the finish line takes the front rider.
    ASSERT_TRUE(take("helicopter", 10));
    world.RollOut();
    ASSERT_TRUE(take("moto", 150));
    session->SkipTo(0.95f);
    ASSERT_TRUE(take("finishline", 120));

    ASSERT_EQ(shots.size(), 3u);
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.camera);
        EXPECT_GT(Pictures::ColourCount(shot.picture), 10u) << "not blank";
        const Vector3& at = shot.subjectOnScreen;
        EXPECT_GT(at.z, 0) << "the rider is in front of the camera";
        EXPECT_GE(at.x, 0);
        EXPECT_LT(at.x, shot.picture.width);
        EXPECT_GE(at.y, 0);
        EXPECT_LT(at.y, shot.picture.height);
        EXPECT_GT(NotSky(shot.picture, at, sky), 20) << "something is drawn where the rider is";
    }
    const int pixels = shots[0].picture.width * shots[0].picture.height;
    EXPECT_GT(Differing(shots[0].picture, shots[1].picture), pixels / 10);
    EXPECT_GT(Differing(shots[1].picture, shots[2].picture), pixels / 10);
    EXPECT_GT(Differing(shots[0].picture, shots[2].picture), pixels / 10);

    world.QuitGame();
    rideUntil([&] { return !world.Unloading(); }, 60);
    backEnd.reset();
    runtime.reset();
}

}  // namespace
