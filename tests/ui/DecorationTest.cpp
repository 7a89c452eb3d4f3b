/*
 * Checks the code that fills in the look of screens and the small components around it: bars,
 * pooled sprites, kit textures, shared screens, platform filters and pointer queries. The
 * decoration cases run on a bare runtime with a store over a temporary folder of generated PNG
 * files, so which sprites exist depends on which files were written. The screen cases load the
 * StartMenu scene, open screens through the UI service or the start container, and read back the
 * record held by the screen's component. The component and pointer cases build what they need in a
 * runtime of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIEnterRaceMenu.h"
#include "Scripts/UI/Menus/UIMapPicker.h"
#include "Scripts/UI/Menus/UIRaceResultMenu.h"
#include "Scripts/UI/Menus/UIRiderCardMenu.h"
#include "Scripts/UI/Menus/UITeamCardMenu.h"
#include "Scripts/UI/NoticeWatcher.h"
#include "Scripts/UI/OnlyShowOnPlatform.h"
#include "Scripts/UI/OnlyShowOnSteam.h"
#include "Scripts/UI/UIColorPicker.h"
#include "Scripts/UI/UIService.h"
#include "engine/Engine.h"
#include "engine/Services/Base64.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Png.h"
#include "engine/UI/UI.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

// Writes a PNG with all its pixel bytes set to 200, since the cases look at names and sizes, not
// at the picture. The ASSERT macros return from this function alone, so after a failure the
// calling constructor carries on.
void WritePng(const std::filesystem::path& file, int width, int height) {
    std::filesystem::create_directories(file.parent_path());
    // Four bytes a pixel: 8 x 4 needs 128. The cast comes first so that the multiplication is done
    // in size_t, not int.
    Png::Image image{width, height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 200)};
    auto bytes = Png::Encode(image);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(FileSystem::WriteFile(file, bytes.Value()));
}

}  // namespace

// A store whose built-in content holds a few sprites and a kit texture.
class DecorationTest : public ::testing::Test {
protected:
    DecorationTest() {
        WritePng(content.Path() / "flags" / "gb.png", 30, 20);
        WritePng(content.Path() / "rankbadges" / "Rank2_0001.png", 64, 64);
        WritePng(content.Path() / "rankbadges" / "Rank2_0012.png", 64, 64);
        WritePng(content.Path() / "categoryicons" / "A.png", 16, 16);
        WritePng(content.Path() / "kits" / "KitJerseys_Brac.png", 8, 4);
        Handle<GameObject> storeObject = runtime.CreateObject("Game");
        store = storeObject->AddComponent<Vendor>();
        store->content = std::make_shared<ContentIndex>(content.Path());
        auto jersey = std::make_shared<Kelm::KitItem>();
        jersey->id = GameUI::DefaultJerseyId;
        store->kitItems.Set(jersey->id, jersey);
    }
    // Builds a bar the way the slider code expects it: a child named Fill, whose width is set, and
    // a child named Dummy, whose width is the full length. Fill starts at 5, a width no case
    // expects, so an update that does nothing is caught.
    Handle<GameObject> Bar(float full) {
        Handle<GameObject> bar = runtime.CreateObject("Bar");
        bar->AddComponent<RectTransform>();
        runtime.CreateObject("Fill", &bar->transform)->AddComponent<RectTransform>()->sizeDelta = {
            5, 10};
        runtime.CreateObject("Dummy", &bar->transform)->AddComponent<RectTransform>()->sizeDelta = {
            full, 10};
        return bar;
    }
    static RectTransform& Fill(GameObject& bar) {
        return *bar.transform.Find("Fill")->gameObject->GetComponent<RectTransform>();
    }

    // Declared before the runtime, so destroyed after it: the folder outlives the store that uses
    // it.
    TempDir content{"tavrin-ui-content"};
    Runtime runtime;
    Handle<Vendor> store;
};

TEST_F(DecorationTest, BarsFillTheirShareOfTheDummyClampedToIt) {
    Handle<GameObject> bar = Bar(300.0f);
    struct Case {
        float points;
        float width;
    };
    for (const Case c : {Case{3500, 150}, Case{8000, 300}, Case{-20, 0}, Case{0, 0}}) {
        // 3500 points give 150 of 300, which on a linear scale puts a full bar at 7000. 8000 would
        // come to about 343 and is held at 300; -20 is held at 0.
        GameUI::UpdateRankingSlider(*bar, c.points);
        EXPECT_FLOAT_EQ(Fill(*bar).Width(), c.width) << c.points;
        EXPECT_FLOAT_EQ(Fill(*bar).Height(), 10.0f);
    }
    GameUI::UpdateXPSlider(*bar, 50.0f, 200.0f);
    EXPECT_FLOAT_EQ(Fill(*bar).Width(), 75.0f);
    // No span left: full with any XP, empty without, never a division by zero.
    GameUI::UpdateXPSlider(*bar, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(Fill(*bar).Width(), 300.0f);
    GameUI::UpdateXPSlider(*bar, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Fill(*bar).Width(), 0.0f);
}

TEST_F(DecorationTest, SpritesComeFromTheirPoolGroupsByName) {
    Handle<GameObject> object = runtime.CreateObject("Badge");
    Image& image = *object->AddComponent<Image>();
    // The last argument picks the Rank2 group and the one before it the four-digit number, with 0
    // shown as 0001.
    GameUI::UpdateRankBadge(image, 0, 2);
    EXPECT_EQ(image.sprite, "Rank2_0001");
    EXPECT_EQ(image.spriteSize, Vector2(64, 64));
    GameUI::UpdateRankBadge(image, 12, 2);
    EXPECT_EQ(image.sprite, "Rank2_0012");
    GameUI::UpdateRankBadge(image, 13, 2);  // none: left empty
    EXPECT_EQ(image.sprite, "");
    GameUI::UpdateCategoryIcon(image, "A");
    EXPECT_EQ(image.sprite, "A");
    GameUI::UpdateCategoryIcon(image, "HC");
    EXPECT_EQ(image.sprite, "");
    // The country code finds its sprite in lower case, GB as gb. Unlike the badge and category
    // icons, an unknown code doesn't clear the image.
    GameUI::UpdateFlag(image, Kelm::Country{"United Kingdom", "GB"});
    EXPECT_EQ(image.sprite, "gb");
    GameUI::UpdateFlag(image, Kelm::Country{"Nowhere", "ZZ"});  // keeps the old flag
    EXPECT_EQ(image.sprite, "gb");
}

TEST_F(DecorationTest, ClothingMasksShowTheKitTextureOrTheDefaultJersey) {
    Handle<GameObject> mask = runtime.CreateObject("Mask");
    RawImage& kit = *runtime.CreateObject("Kit", &mask->transform)->AddComponent<RawImage>();
    RawImage& kit2 = *runtime.CreateObject("Kit2", &mask->transform)->AddComponent<RawImage>();
    Kelm::Team team;  // no kit
    GameUI::DecorateClothingMask(*mask, &team);
    ASSERT_NE(kit.texture, nullptr);
    EXPECT_EQ(kit.texture->name, GameUI::DefaultJerseyId);
    EXPECT_EQ(kit.texture->Width(), 8);
    EXPECT_EQ(kit2.texture, kit.texture);
    EXPECT_TRUE(kit.Enabled());
    // Nothing to show: hidden, not a plain white square.
    GameUI::DecorateClothingMask(*mask, std::string("NoSuchItem"));
    EXPECT_EQ(kit.texture, nullptr);
    EXPECT_FALSE(kit.Enabled());
    EXPECT_FALSE(kit2.Enabled());
    // The cast selects the team overload, which a bare nullptr could not. A null team gets the
    // default jersey like a team without a kit, and the image hidden by the previous call is
    // enabled again.
    GameUI::DecorateClothingMask(*mask, static_cast<const Kelm::Team*>(nullptr));
    EXPECT_NE(kit.texture, nullptr);
    EXPECT_TRUE(kit.Enabled());
    // A painted item shows its own painting instead of a pooled texture.
    Kelm::KitItem painted;
    // The id is the one whose pooled texture is 8 wide, so a width of 3 proves that the painting
    // was used.
    painted.id = GameUI::DefaultJerseyId;
    painted.tailorKit.emplace();
    auto png = Png::Encode({3, 5, std::vector<std::uint8_t>(3 * 5 * 4, 90)});
    ASSERT_TRUE(png);
    painted.tailorKit->SetTextureDataB64(Base64::Encode(png.Value()));
    GameUI::DecorateClothingMask(*mask, &painted);
    ASSERT_NE(kit.texture, nullptr);
    EXPECT_EQ(kit.texture->Width(), 3);
    EXPECT_EQ(kit.texture->Height(), 5);
}

// --- Shared screens on the start container -------------------------------------------

class UIServiceTest : public ::testing::Test {
protected:
    // The step gives the loaded scene a frame before the start container is looked up. The pointer
    // is borrowed, not owned.
    void SetUp() override {
        runtime.Scenes().IndexContentFolder(ContentIndex::DefaultRoot());
        ASSERT_TRUE(runtime.Scenes().LoadScene("StartMenu"));
        runtime.Step();
        start = Kelm::UIService::StartUI();
        ASSERT_NE(start, nullptr);
    }
    // Fetches a screen's component by menu name. Both the menu and a T on its own object must
    // exist, since neither is checked.
    template <typename T>
    T& Screen(const char* menu) {
        return *start->GetMenu(menu)->GetComponent<T>();
    }
    Runtime runtime;
    GameUI* start = nullptr;
};

TEST_F(UIServiceTest, ScreensGetTheirRecordAndShow) {
    auto race = std::make_shared<Kelm::Race>();
    Kelm::UIService::ShowEnterRaceMenu(race);
    EXPECT_EQ(Screen<UIEnterRaceMenu>("EnterRace").race, race);
    // The start list overlays the screen that opened it.
    EXPECT_TRUE(start->IsMenuShowing("EnterRace"));
    auto team = std::make_shared<Kelm::Team>();
    Kelm::UIService::ShowTeamCard(team, "Riders");
    EXPECT_EQ(Screen<UITeamCardMenu>("TeamCard").fromMenu, "Riders");
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "TeamCard");
    auto rider = std::make_shared<Kelm::Rider>();
    Kelm::UIService::ShowRiderCard(rider);
    EXPECT_EQ(Screen<UIRiderCardMenu>("RiderCard").rider, rider);
    auto result = std::make_shared<Kelm::RaceResult>();
    // The number selects the results mode: 2 is Sprint.
    Kelm::UIService::ShowRaceResult(result, 2, "Dashboard");
    EXPECT_EQ(Screen<UIRaceResultMenu>("RaceResult").resultsMode, Kelm::ResultsMode::Sprint);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "RaceResult");
}

TEST_F(UIServiceTest, MissingRecordsAreIgnoredOrLogged) {
    start->ShowMenuImmediate("EnterRace", true);
    LogCapture log;
    Kelm::UIService::ShowRiderCard(nullptr);
    Kelm::UIService::ShowTeamCard(nullptr, "Riders");
    Kelm::UIService::ShowRaceResult(nullptr, 0, "Riders");
    EXPECT_EQ(log.Count(LogLevel::Error, "Null race results"), 1);
    EXPECT_TRUE(start->IsMenuShowing("EnterRace"));
}

TEST_F(UIServiceTest, ThePickersTakeWhatTheyEditAndShow) {
    Handle<GameObject> listener = runtime.CreateObject("RaceSetup");
    auto map = std::make_shared<Kelm::Map>();
    start->ShowMapPicker(map, listener.Get());
    UIMapPicker& mapPicker = Screen<UIMapPicker>("MapPicker");
    EXPECT_EQ(mapPicker.activeMap, map);
    EXPECT_EQ(mapPicker.listenerGob.Get(), listener.Get());
    EXPECT_TRUE(start->IsMenuShowing("MapPicker"));
    // The overload without a map clears the earlier choice, so a map from one visit can't carry
    // over to the next.
    start->ShowMapPicker(listener.Get());  // no preselected map this time
    EXPECT_EQ(mapPicker.activeMap, nullptr);
    EXPECT_EQ(mapPicker.listenerGob.Get(), listener.Get());
    Handle<GameObject> square = runtime.CreateObject("Square");
    // Quarters are exact in binary floating point, so the colour can be compared for equality.
    const Color colour{0.25f, 0.5f, 0.75f, 1.0f};
    start->ShowColorPicker(square.Get(), colour);
    UIColorPicker& colourPicker = Screen<UIColorPicker>("ColorPicker");
    EXPECT_EQ(colourPicker.colorSquare.Get(), square.Get());
    EXPECT_EQ(colourPicker.color, colour);
    EXPECT_EQ(start->GetCurrentPrimaryMenu(), "ColorPicker");
    EXPECT_FALSE(start->IsMenuShowing("MapPicker"));
}

// --- Small components -------------------------------------------------------------

TEST(SmallComponents, PlatformAndEditionFiltersDeactivateTheirObjects) {
    Runtime runtime;
    EXPECT_EQ(OnlyShowOnPlatform::GetCurrentPlatform(), PlatformMask::Linux);
    struct Case {
        int platforms;
        bool active;
    };
    // Bit 4 is the one that lets Linux through: 4 and 12 contain it, 8 and 0 don't. The expected
    // values hold for a Linux build, as the check above requires.
    for (const Case c : {Case{4, true}, Case{4 | 8, true}, Case{8, false}, Case{0, false}}) {
        runtime.Scenes().RegisterSceneData(
            "P" + std::to_string(c.platforms),
            {{"objects",
              {{{"name", "Only"},
                {"components",
                 {{{"type", "OnlyShowOnPlatform"},
                   {"fields", {{"enabledPlatforms", c.platforms}}}}}}}}}},
            "test");
        ASSERT_TRUE(runtime.Scenes().LoadScene("P" + std::to_string(c.platforms)));
        // The argument asks for inactive objects too: with masks 8 and 0 the object is already
        // switched off, and the search still has to find it.
        Handle<OnlyShowOnPlatform> only = runtime.FindObjectOfType<OnlyShowOnPlatform>(true);
        EXPECT_EQ(only->gameObject->ActiveSelf(), c.active) << c.platforms;
        // Removed at once, or the next round's search could find this object instead of its own.
        runtime.DestroyImmediate(*only->gameObject);
    }
    Handle<GameObject> steam = runtime.CreateObject("Steam");
    steam->AddComponent<OnlyShowOnSteam>();
    EXPECT_FALSE(steam->ActiveSelf());
}

TEST(SmallComponents, TheNoticeWatcherReportsMovesAndItsEnd) {
    Runtime runtime;
    Handle<GameObject> first = runtime.CreateObject("First");
    Handle<GameObject> second = runtime.CreateObject("Second");
    Handle<GameObject> watched = runtime.CreateObject("Watched", &first->transform);
    watched->AddComponent<NoticeWatcher>();
    LogCapture log;
    runtime.Step();
    EXPECT_EQ(log.Count(LogLevel::Warning, "[NoticeWatcher]"), 0);
    watched->transform.SetParent(&second->transform);
    runtime.Step();
    EXPECT_EQ(log.Count(LogLevel::Warning, "[NoticeWatcher] My parent changed to Second"), 1);
    watched->transform.SetParent(nullptr);
    runtime.Step();
    EXPECT_TRUE(log.Contains("[NoticeWatcher] My parent changed to "));
    runtime.Destroy(*watched);
    runtime.Step();
    EXPECT_EQ(log.Count(LogLevel::Warning, "[NoticeWatcher] I was DESTROYED!"), 1);
}

TEST(PointerHelpers, ThePointerIsTheHeldMouseElseTheFirstTouch) {
    Runtime runtime;
    Handle<GameObject> canvasObject = runtime.CreateObject("Canvas");
    canvasObject->layer = GameUI::UILayer;
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>()->pixelSize = {800.0f, 600.0f};
    Handle<GameObject> panel = runtime.CreateObject("Panel", &canvasObject->transform);
    panel->layer = GameUI::UILayer;
    panel->AddComponent<RectTransform>()->sizeDelta = {200.0f, 200.0f};
    panel->AddComponent<Image>();
    EventSystem& events = EventSystem::Ensure(runtime);
    EXPECT_EQ(GameUI::PointerPosition(), Vector2(0.0f, 0.0f));
    EXPECT_FALSE(GameUI::IsPointerOverUIElement());  // (0, 0) is off the panel
    // Pointer 0 is the mouse. (400, 300) is the middle of the 800 x 600 canvas, inside the panel.
    events.PointerDown({400.0f, 300.0f}, 0);
    EXPECT_EQ(GameUI::PointerPosition(), Vector2(400.0f, 300.0f));
    EXPECT_TRUE(GameUI::IsPointerOverUIElement());
    EXPECT_TRUE(GameUI::IsPointerOverObject(*panel));
    // One hit in the list is enough: the pointer is over the panel but not over the canvas object
    // itself.
    EXPECT_TRUE(GameUI::IsPointerOverObjects({canvasObject.Get(), panel.Get()}));
    EXPECT_FALSE(GameUI::IsPointerOverObject(*canvasObject));
    // Objects off the UI layer don't count, even under the pointer.
    panel->layer = 0;
    EXPECT_FALSE(GameUI::IsPointerOverUIElement());
    // The mouse is released first because a held mouse wins over touches. Touch 2 goes down before
    // touch 1, yet the position is that of touch 1: first means the lowest id, not the earliest
    // press.
    events.PointerUp({400.0f, 300.0f}, 0);
    events.PointerDown({20.0f, 30.0f}, 2);
    events.PointerDown({60.0f, 70.0f}, 1);
    EXPECT_EQ(GameUI::ActiveTouches().size(), 2u);
    EXPECT_EQ(GameUI::PointerPosition(), Vector2(60.0f, 70.0f));
    EXPECT_EQ(GameUI::GetCurrentPointerEventCamera(), nullptr);  // no main camera
}
