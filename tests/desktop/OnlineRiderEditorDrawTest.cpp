// The online rider editor in a real window (SDL's offscreen driver): its identity tab with the
// typed names, the appearance tab and the kit tab with their rider previews. The online
// profile is put in the store as the login server would send it. TAVRIN_PICTURES_OUT=DIR
// keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIMultiplayerEditMenu.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "support/UITestHarness.h"

using namespace Engine;

// Puts an online profile in the store, opens the editor on it and captures three tabs. The
// identity tab is judged by how many pixels its texts cover, the appearance and kit tabs by how
// much of the preview the rider fills.
TEST(OnlineRiderEditorDraw, TheTabsFieldsAndBothPreviewsAreDrawn) {
    OffscreenGame game;
    if (!game.Start(960, 540))
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    ASSERT_TRUE(game.BootOffline(7011));
    Runtime& runtime = *game.runtime;
    // Without a web service the content pass would only put up its notice.
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    Vendor& store = *Vendor::Instance();
    // The profile has to be complete before ShowRider opens the editor on it. Its id matches that
    // of the offline player signed in above.
    store.myOnlinePlayer = std::make_shared<Kelm::OnlinePlayer>();
    store.myOnlinePlayer->id = 7011;
    auto rider = std::make_shared<Kelm::Rider>();
    rider->firstName = "Ines";
    rider->lastName = "Moreau";
    rider->countryCode = "FR";
    store.myOnlinePlayer->rider = rider;

    UIMultiplayerEditMenu* editor = UIMultiplayerEditMenu::Instance();
    ASSERT_NE(editor, nullptr);
    // Hides the menus of GameUI only; the editor sits under UIStart and stays visible when take
    // does the same again.
    GameUI::Instance()->HideAllMenusImmediate(false);
    editor->ShowRider();
    runtime.RunFrames(30);
    UITestHarness ui(runtime);
    const std::string panel = "UIStart/MultiplayerEditPlayer/Panel";
    // Does the work of game.Capture with one more step: menus that came up in GameUI during the 20
    // frames are hidden, and two further frames let that take effect. The capture must be asked
    // for before the Step that draws it and collected after.
    const auto take = [&](const char* name) {
        runtime.RunFrames(20);
        GameUI::Instance()->HideAllMenusImmediate(false);
        runtime.RunFrames(2);
        game.backEnd->CaptureNextFrame();
        runtime.Step();
        std::optional<Png::Image> shot = game.backEnd->TakeCapture();
        if (shot) {
            if (const char* folder = std::getenv("TAVRIN_PICTURES_OUT"))
                FileSystem::WriteFile(std::string(folder) + "/online-rider-editor-" + name + ".png",
                                      Png::Encode(*shot).Value());
        }
        return shot;
    };
    const Pictures::Rgb background{0x1F, 0x2A, 0x36};
    // Counts the pixels that are not exactly the panel's background colour, so the soft edges of
    // letters count as well. A text that is not drawn on that plain background gives about 0.
    const auto inkIn = [&](const Png::Image& image, const std::string& path) {
        return Pictures::Inside(image, OffscreenGame::Pixels(ui.Find(path)), background).differing;
    };

    std::optional<Png::Image> identity = take("identity");
    ASSERT_TRUE(identity);
    EXPECT_GT(Pictures::ColourCount(*identity), 10u) << "not blank";
    EXPECT_GT(inkIn(*identity, panel + "/Title"), 200) << "the rider's name as the title";
    EXPECT_GT(inkIn(*identity, panel + "/Tabs/Identity/FirstNameCaption"), 50);
    // All five tab labels are checked on the identity picture, though only two of the other tabs
    // are opened below.
    for (const char* tab : {"Identity", "Metrics", "Power", "Appearance", "Kit"})
        EXPECT_GT(inkIn(*identity, panel + "/Tab_" + tab + "/Label"), 20) << tab;

    for (const char* tab : {"Appearance", "Kit"}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(ui.Click(panel + "/Tab_" + tab));
        ModelRenderTexture& preview =
            ui.Get<ModelRenderTexture>(panel + "/Tabs/" + tab + "/RiderImage");
        // Checked before take runs its frames, so the preview must have been rendered by the time
        // the click returns.
        ASSERT_TRUE(preview.rendered);
        std::optional<Png::Image> shown = take(tab);
        ASSERT_TRUE(shown);
        // The rider stands in the preview: far more than the preview's flat backdrop.
        const Rect image = OffscreenGame::Pixels(*preview.gameObject);
        // A point two pixels in from the bottom left corner stands for the backdrop, which holds
        // as long as the rider does not reach that corner.
        const Pictures::Rgb corner =
            Pictures::At(*shown, static_cast<int>(image.x + 2), static_cast<int>(image.y + 2));
        // At least a twentieth of the preview must differ from the backdrop: for 200 by 300
        // pixels, more than 3000. An empty preview of one flat colour would give 0.
        EXPECT_GT(Pictures::Inside(*shown, image, corner).differing,
                  static_cast<int>(image.width * image.height / 20))
            << "the rider is missing from the preview";
    }
}
