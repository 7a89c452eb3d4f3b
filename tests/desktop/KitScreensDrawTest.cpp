// The kit screens in a real window (SDL's offscreen driver): the kit picker's rows, the
// purchase summary over it, and the designer with a painted surface, each drawn where the
// layout puts it. TAVRIN_KEEP_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "OffscreenGame.h"
#include "Pictures.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/BracPaint.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIKitPicker.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/Menus/UITailorKitsMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/UIColorSquare.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/UI/UI.h"

using namespace Engine;
constexpr auto Pixels = &OffscreenGame::Pixels;
using Pictures::Near;
using Pictures::Rgb;

TEST(KitScreensDraw, PickerPurchaseAndDesignerAreDrawnWithTheirContent) {
    OffscreenGame game;
    if (!game.Start())
        GTEST_SKIP() << "no OpenGL can be had here: " << game.error;
    std::unique_ptr<Runtime>& runtime = game.runtime;
    ASSERT_TRUE(GameBoot::Boot(*runtime));
    runtime->RunFrames(10);
    Vendor& store = *Vendor::Instance();
    store.SetOfflineMode(true);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->id = 7002;
    auto team = std::make_shared<Kelm::Team>();
    team->id = "kits";
    team->name = "Harrier Velo";
    team->countryCode = "BE";
    team->created = true;
    team->kredos = 12000;
    team->inventory = {"KitHelmets_Brac"};
    team->kit = Kelm::Kit::DefaultKit();
    store.teams.Set(team->id, team);
    store.myPlayerData->campaign.teamId = team->id;
    GameUI& start = *UIStart::Instance()->StartUI();

    const auto capture = [&](const char* name) {
        runtime->RunFrames(30);
        game.backEnd->CaptureNextFrame();
        runtime->Step();
        auto image = game.backEnd->TakeCapture();
        if (image && std::getenv("TAVRIN_KEEP_SHOTS"))
            FileSystem::WriteFile(
                std::string(std::getenv("TAVRIN_KEEP_SHOTS")) + "/" + name + ".png",
                Png::Encode(*image).Value());
        return image;
    };
    const auto background = [](const Png::Image& image, const Rect& r) {
        return Pictures::At(image, static_cast<int>(r.x + 4), static_cast<int>(r.y + 4));
    };

    // The picker of the road helmets: a row a helmet, the unowned one with its price box.
    UITeamMenu::Instance()->ShowTeam(team, "", false);
    runtime->RunFrames(30);
    GameUI::Instance()->HideAllMenusImmediate(false);
    auto& picker = *start.GetMenu("KitPicker")->GetComponent<UIKitPicker>();
    picker.ShowHelmetPicker();
    auto shot = capture("kit-picker");
    ASSERT_TRUE(shot);
    auto list = runtime->Find("UIStart/KitPicker/Panel/Kits/Content");
    ASSERT_TRUE(list);
    Transform* content = &list->transform;
    ASSERT_GE(content->Children().size(), 2u);
    for (Transform* row : content->Children()) {
        const Rect r = Pixels(*row->gameObject);
        Transform* name = row->Find("Name");
        ASSERT_NE(name, nullptr);
        EXPECT_GT(
            Pictures::Inside(*shot, Pixels(*name->gameObject), background(*shot, r)).differing, 50)
            << "a name is written on row " << row->Path();
    }

    // The bikes, the wheels and the items worn on the body: each row's picture shows its model
    // side on, not the row (the helmets' and eyewear's first row is "None").
    const struct {
        void (UIKitPicker::*show)();
        const char* name;
        std::size_t row;
    } pickers[] = {{&UIKitPicker::ShowBikesPicker, "kit-picker-bikes", 0},
                   {&UIKitPicker::ShowWheelsPicker, "kit-picker-wheels", 0},
                   {&UIKitPicker::ShowHelmetPicker, "kit-picker-helmets", 1},
                   {&UIKitPicker::ShowEyewearPicker, "kit-picker-eyewear", 1},
                   {&UIKitPicker::ShowShoesPicker, "kit-picker-shoes", 0}};
    for (const auto& [show, name, first] : pickers) {
        SCOPED_TRACE(name);
        (picker.*show)();
        runtime->RunFrames(2);
        shot = capture(name);
        ASSERT_TRUE(shot);
        ASSERT_GT(content->Children().size(), first);
        Transform* render = content->Children()[first]->Find("Render");
        ASSERT_NE(render, nullptr);
        const Rect picture = Pixels(*render->gameObject);
        const Rect row = Pixels(*content->Children()[first]->gameObject);
        EXPECT_GT(Pictures::Inside(*shot, picture, background(*shot, row)).differing,
                  static_cast<int>(picture.width * picture.height / 20))
            << "the model is drawn in the row's picture";
    }

    // A jersey's picture in its outline: the row shows beside the body under the sleeves, the
    // jersey's colours at its chest.
    picker.ShowJerseyPicker();
    shot = capture("kit-picker-jerseys");
    ASSERT_TRUE(shot);
    ASSERT_FALSE(content->Children().empty());
    Transform* jerseyMask = content->Children()[0]->Find("JerseysMask");
    ASSERT_NE(jerseyMask, nullptr);
    const Rect mask = Pixels(*jerseyMask->gameObject);
    const Rgb ground = background(*shot, Pixels(*content->Children()[0]->gameObject));
    const auto inMask = [&](float x, float y) {
        return Pictures::At(*shot, static_cast<int>(mask.x + x * mask.width),
                            static_cast<int>(mask.y + y * mask.height));
    };
    EXPECT_TRUE(Near(inMask(0.08f, 0.2f), ground)) << "beside the body, under the sleeve";
    EXPECT_TRUE(Near(inMask(0.5f, 0.97f), ground)) << "the collar";
    EXPECT_FALSE(Near(inMask(0.5f, 0.4f), ground)) << "the chest";

    // The purchase summary drawn over the picker.
    auto aero = std::make_shared<Kelm::KitItem>();
    aero->id = "KitHelmets_DrawAero";
    aero->name = "Draw Aero Helmet";
    aero->type = "Helmets";
    aero->category = "road";
    aero->cost = 6000;
    store.kitItems.Set(aero->id, aero);
    picker.SelectKitItem(aero);
    shot = capture("kit-purchase");
    ASSERT_TRUE(shot);
    auto summary = runtime->Find("UIStart/Purchase/Panel");
    ASSERT_TRUE(summary);
    EXPECT_TRUE(Near(background(*shot, Pixels(*summary)), Rgb{0x1F, 0x2A, 0x36}));
    auto total = runtime->Find("UIStart/Purchase/Panel/Summary/Total/Kredos");
    EXPECT_GT(Pictures::Inside(*shot, Pixels(*total), Rgb{0x1F, 0x2A, 0x36}).differing, 50);
    start.HideMenuImmediate("Purchase");

    // The designer with a red stripe across a part of the garment filled blue.
    start.GetMenu("TailorKits")
        ->GetComponent<UITailorKitsMenu>()
        ->CreateNewTailorKit("", false, false);
    runtime->RunFrames(5);
    GameUI& tabs = *runtime->Find("UIStart/TailorKit/Panel/Tabs")->GetComponent<GameUI>();
    tabs.ShowMenuImmediate("Design");
    auto* paint = runtime->Find("UIStart/TailorKit/Panel/Tabs/Design/Mask/Paint_Jerseys")
                      ->GetComponent<Kelm::Draw::BracPaint>()
                      .Get();
    ASSERT_NE(paint, nullptr);
    auto& swatch = *runtime->Find("UIStart/TailorKit/Panel/Tabs/Design/ColorSquare")
                        ->GetComponent<UIColorSquare>();
    // The designer hands the swatch's colour to the surface on its next frame.
    swatch.SetColor({0.1f, 0.3f, 0.8f, 1});
    runtime->RunFrames(1);
    paint->drawMode = Kelm::Draw::DrawMode::Fill;
    paint->Click({300, -300});
    runtime->RunFrames(2);
    swatch.SetColor({0.9f, 0.1f, 0.1f, 1});
    runtime->RunFrames(1);
    paint->drawMode = Kelm::Draw::DrawMode::Draw;
    paint->lineSettings.radius = 40;
    paint->Press({40, -256});
    for (int x = 60; x <= 470; x += 30) {
        runtime->RunFrames(1);
        paint->DragTo({static_cast<float>(x), -256});
    }
    runtime->RunFrames(1);
    paint->Release();
    shot = capture("kit-designer");
    ASSERT_TRUE(shot);
    const Rect surface = Pixels(*paint->gameObject);
    const auto at = [&](float u, float v) {
        return Pictures::At(*shot, static_cast<int>(surface.x + surface.width * u),
                            static_cast<int>(surface.y + surface.height * v));
    };
    EXPECT_TRUE(Near(at(0.5f, 0.5f), Rgb{230, 26, 26}, 12)) << "the stripe across the middle";
    // The fill covers the part of the garment it was poured into, up to the template's lines.
    EXPECT_TRUE(Near(at(0.5f, 0.3f), Rgb{26, 77, 204}, 12)) << "the filled part below it";
    EXPECT_TRUE(Near(at(0.5f, 0.85f), Rgb{255, 255, 255}, 12)) << "the next part left white";
    game.backEnd.reset();
    runtime.reset();
}
