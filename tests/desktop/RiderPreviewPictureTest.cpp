// The rider preview of the rider editor in a real window (SDL's offscreen driver): the rider
// stands in the preview studio close up, drawn with its body, bike and race kit.
// TAVRIN_PICTURES_OUT=DIR keeps the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/World/Player.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Renderer.h"
#include "engine/Services/FileSystem.h"
#include "support/UITestHarness.h"

using namespace Engine;

// Opens a rider in the editor and checks that its model really shows in the preview image, by
// comparing a frame with the rider against one without it. A team and a rider are put in the
// store, the editor is brought to its appearance tab, and the preview's camera is used to work out
// which part of the screen the model should cover. The same renderers are then switched off for
// the second frame. Pixels that differ inside that area are the rider's own, whatever the studio
// behind it looks like.
TEST(RiderPreviewPicture, TheRiderStandsInThePreviewWithItsBikeAndKit) {
    OffscreenGame game;
    if (!game.Start(960, 540))
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    Runtime& runtime = *game.runtime;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    runtime.RunFrames(5);
    Vendor& store = *Vendor::Instance();
    store.SetOfflineMode(true);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    auto team = std::make_shared<Kelm::Team>();
    team->id = team->name = "career";
    team->kit = Kelm::Kit::DefaultKit();
    team->kit.properties = {{"BikeFrame", "D02020"}};
    store.teams.Set(team->id, team);
    // The rider and the campaign both name this team by its id, so the rider belongs to the
    // player's own team and its kit, with the changed frame colour, can be looked up in the store.
    store.myPlayerData->campaign.teamId = team->id;
    auto rider = std::make_shared<Kelm::Rider>();
    rider->id = "preview-0001";
    rider->firstName = "Ana";
    rider->lastName = "Preview";
    rider->teamId = team->id;
    store.riders.Set(rider->id, rider);

    UIRiderMenu* editor = runtime.FindObjectOfType<UIRiderMenu>().Get();
    ASSERT_NE(editor, nullptr);
    UIStart::Instance()->UI()->ShowMenuImmediate("Team");
    editor->ShowRider(rider);
    runtime.RunFrames(30);
    // Without a web service the content notice comes up; it is not what is looked at.
    GameUI::Instance()->HideAllMenusImmediate(false);
    // The rider screen is shown again after the notice has been cleared, so that its tab can be
    // clicked.
    UIStart::Instance()->UI()->ShowMenuImmediate("Rider");
    UITestHarness ui(runtime);
    ASSERT_TRUE(ui.Click("UIStart/Rider/Panel/Tab_Appearance"));
    runtime.RunFrames(30);
    ModelRenderTexture* preview = editor->mrt.Get();
    ASSERT_NE(preview, nullptr);
    GameObject* subject = preview->Subject();
    Camera* camera = preview->Camera();
    ASSERT_TRUE(subject && camera && preview->rawImage);

    // The capture has to be asked for before the step, since it is that step's frame that is kept.
    const auto take = [&] {
        game.backEnd->CaptureNextFrame();
        runtime.Step();
        return game.backEnd->TakeCapture();
    };
    // The rider's bounds seen by the preview camera, on the screen where the preview shows.
    const Rect image = OffscreenGame::Pixels(*preview->rawImage->gameObject);
    // The limits start inside out, so the first corner sets all four. If nothing is drawn they
    // stay that way and the size checks below fail.
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    std::vector<Handle<Renderer>> drawn;
    for (const auto& renderer : subject->GetComponentsInChildren<Renderer>(false)) {
        // Renderers that are off or have no mesh are left out of the list, so switching the listed
        // ones back on later doesn't turn on anything that was off before.
        if (!renderer->Enabled() || !renderer->DrawnMesh())
            continue;
        drawn.push_back(renderer);
        const Bounds b = renderer->WorldBounds();
        // The three bits of the number choose the low or high side on x, y and z. Corner 5, binary
        // 101, is high x, low y, high z.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 v = camera->WorldToViewportPoint({corner & 1 ? b.max().x : b.min().x,
                                                            corner & 2 ? b.max().y : b.min().y,
                                                            corner & 4 ? b.max().z : b.min().z});
            // Viewport positions run from 0 to 1 across the preview. Clamping keeps the area
            // inside the image: 1.2 counts as its right edge. A rider wholly to one side shrinks
            // to no width and fails the check for 20 pixels.
            const float x = image.x + std::clamp(v.x, 0.0f, 1.0f) * image.width;
            const float y = image.y + std::clamp(v.y, 0.0f, 1.0f) * image.height;
            left = std::min(left, x), right = std::max(right, x);
            bottom = std::min(bottom, y), top = std::max(top, y);
        }
    }
    ASSERT_GE(drawn.size(), 3u) << "body, bike and wheels";
    ASSERT_GT(right - left, 20.0f) << "the rider is not in the preview's view";
    ASSERT_GT(top - bottom, 20.0f) << "the rider is not in the preview's view";

    std::optional<Png::Image> shown = take();
    ASSERT_TRUE(shown);
    EXPECT_GT(Pictures::ColourCount(*shown), 10u) << "not blank";
    if (const char* folder = std::getenv("TAVRIN_PICTURES_OUT"))
        FileSystem::WriteFile(std::string(folder) + "/rider-preview.png",
                              Png::Encode(*shown).Value());
    for (const auto& renderer : drawn)
        renderer->SetEnabled(false);
    std::optional<Png::Image> empty = take();
    for (const auto& renderer : drawn)
        renderer->SetEnabled(true);
    ASSERT_TRUE(empty);
    int inside = 0, differing = 0;
    for (int y = static_cast<int>(bottom); y < static_cast<int>(top); ++y) {
        for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x) {
            ++inside;
            differing += Pictures::At(*shown, x, y) == Pictures::At(*empty, x, y) ? 0 : 1;
        }
    }
    // More than a tenth of the area must change. The box around a rider and bike has many gaps, so
    // a full match isn't expected: of 20000 pixels, over 2000 must differ.
    EXPECT_GT(differing, inside / 10) << "the rider's silhouette is missing";
}
