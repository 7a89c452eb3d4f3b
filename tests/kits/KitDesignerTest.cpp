/*
 * Walks the kit designer through its screens: naming a garment, painting it, saving, reopening,
 * buying, wearing and deleting it. Presses and taps go through the running interface, and results
 * are read from the menu showing, the surface's pixels, the garment in the store and, after the
 * first save, the written record. The steps of a test build on each other, since a garment must be
 * saved before it is in the list or the picker. Pictures are compared pixel by pixel, so a change
 * in brush, fill, encoding or loading shows up here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Scripts/Presentation/BracPaint.h"
#include "Scripts/UI/Menus/UITailorKitMenu.h"
#include "Scripts/UI/UIColorSquare.h"
#include "engine/UI/EventSystem.h"
#include "kits/KitScreensFixture.h"

using Kelm::Draw::BracPaint;

namespace {

// Surface pixels are compared as 8-bit colours, while the brush colour is set in floats: {1, 0, 0,
// 1} must come back as 255, 0, 0, 255.
const Engine::Color32 Red(255, 0, 0, 255);
const Engine::Color32 Blue(0, 0, 255, 255);
const Engine::Color32 White(255, 255, 255, 255);

}  // namespace

TEST_F(KitScreens, PaintSaveReopenWearAndBuyThroughTheScreens) {
    OpenKitTab();
    Press(Editor + "Panel/Tabs/Kit/ButtonTailor");
    ASSERT_EQ(Menu(), "TailorKit");
    EXPECT_EQ(Text(Designer + "Title"), "New tailored kit");
    run->Type(Designer + "Tabs/Info/InputFieldName", "Kestrel Stripes");
    // The title follows the name field while typing, before anything is saved.
    EXPECT_EQ(Text(Designer + "Title"), "Kestrel Stripes");

    Press(Designer + "TabButtons/Tab_Design");
    ASSERT_TRUE(Shown(Designer + "Tabs/Design/Mask/Paint_Jerseys"));
    EXPECT_EQ(Surface().texture()->Width(), 512);
    EXPECT_EQ(Pixel(100, 100), White);

    // A red stroke, 9 wide.
    run->harness->SetSlider(Designer + "Tabs/Design/LineWidthSlider", 9);
    Colour({1, 0, 0, 1});
    Press(Designer + "Tabs/Design/ButtonDraw");
    Drag({{40, -50}, {90, -50}, {140, -50}});
    // Pixel takes its row from the top, so a point at y -50 is row 50. A stroke 9 wide reaches
    // about 4 pixels to each side: row 52 is red, row 60 is still white.
    EXPECT_EQ(Pixel(40, 50), Red);
    EXPECT_EQ(Pixel(140, 52), Red);
    EXPECT_EQ(Pixel(90, 60), White);
    // A filled rectangle: a frame as thick as half its height.
    run->harness->SetSlider(Designer + "Tabs/Design/LineWidthSlider", 30);
    Press(Designer + "Tabs/Design/ButtonRectangle");
    // The last point sets the far corner, giving a square of 60 pixels a side. A frame 30 thick on
    // each side meets in the middle, so the three checks along the diagonal must find no hole.
    Drag({{200, -200}, {240, -240}, {260, -260}});
    for (const auto& [x, y] : {std::pair{202, 202}, {230, 230}, {256, 256}})
        EXPECT_EQ(Pixel(x, y), Red) << x << "," << y;
    EXPECT_EQ(Pixel(265, 230), White);
    // A blue fill of the white ground stops at the red.
    Colour({0, 0, 1, 1});
    Press(Designer + "Tabs/Design/ButtonFill");
    TapSurface({400, -400});
    EXPECT_EQ(Pixel(400, 400), Blue);
    EXPECT_EQ(Pixel(230, 230), Red);
    // The finished picture, kept to compare with the redo and with the garment reopened from the
    // list.
    const std::vector<Engine::Color32> painted = Pixels();

    // One undo takes back the fill alone; the rectangle below it was a snapshot of its own.
    Press(Designer + "Tabs/Design/ButtonUndo");
    EXPECT_EQ(Pixel(400, 400), White);
    EXPECT_EQ(Pixel(230, 230), Red);
    Press(Designer + "Tabs/Design/ButtonRedo");
    EXPECT_EQ(Pixels(), painted);

    Press(Designer + "ButtonSave");
    // A refused save would stay on the designer, so the notice is printed to tell why.
    ASSERT_EQ(Menu(), "Team") << run->NoticeText();
    std::shared_ptr<Kelm::KitItem> garment;
    // The test has no id for the new garment yet, so it is found by its name among the tailored
    // items.
    for (const auto& [id, item] : Store().kitItems)
        if (item && item->tailorKit && item->name == "Kestrel Stripes")
            garment = item;
    ASSERT_NE(garment, nullptr);
    EXPECT_TRUE(garment->created);
    EXPECT_EQ(garment->category, "road");
    const Engine::JsonNode written = Written("kititems", garment->id);
    ASSERT_FALSE(written.is_null());
    // The record on disk must hold the same encoded picture as the garment in memory.
    EXPECT_EQ(written["tailorKit"]["_textureDataB64"], *garment->tailorKit->TextureDataB64());

    // Reopened from the list, the garment shows the same pixels.
    Press(Editor + "Panel/Tabs/Kit/ButtonTailorKits");
    ASSERT_EQ(Menu(), "TailorKits");
    Engine::Transform& rows = run->harness->Find("UIStart/TailorKits/Panel/Kits/Content").transform;
    ASSERT_EQ(rows.Children().size(), 1u);
    EXPECT_EQ(RowText(*rows.Children()[0]->gameObject, "Name"), "Kestrel Stripes");
    TapObject(*rows.Children()[0]->gameObject);
    ASSERT_EQ(Menu(), "TailorKit");
    EXPECT_EQ(Text(Designer + "Title"), "Kestrel Stripes");
    // Equality over the whole surface needs saving and loading to be free of loss.
    EXPECT_EQ(Pixels(), painted);
    Press(Designer + "ButtonBack");
    ASSERT_EQ(Menu(), "TailorKits");
    Press("UIStart/TailorKits/Panel/ButtonBack");
    ASSERT_EQ(Menu(), "Team");

    // Worn on the team's jersey slot: bought first, like any garment.
    Press(Road + "ButtonJersey");
    ASSERT_EQ(Menu(), "KitPicker");
    TapRow("Kestrel Stripes");
    Press("UIStart/Purchase/Panel/ButtonPurchase");
    Confirm();
    EXPECT_EQ(team->kit.jersey, garment->id);
    // The balance after the jersey is the base for the helmet's price below.
    const int afterJersey = team->kredos;
    EXPECT_EQ(afterJersey, StartMoney - garment->cost);

    // A helmet through the picker and the confirmation: paid once.
    Press(Picker + "ButtonBack");
    Press(Road + "ButtonHelmet");
    TapRow("Test Aero Helmet");
    Press("UIStart/Purchase/Panel/ButtonPurchase");
    Confirm();
    // A second yes after the purchase has gone through must neither charge another 6,000 nor add a
    // second helmet.
    run->Global().ConfirmChoice();
    EXPECT_EQ(team->kredos, afterJersey - 6000);
    const auto& held = team->inventory;
    EXPECT_EQ(std::count(held.begin(), held.end(), "KitHelmets_TestAero"), 1);
    EXPECT_EQ(std::count(held.begin(), held.end(), garment->id), 1);
    EXPECT_EQ(team->kit.helmet, "KitHelmets_TestAero");
}

TEST_F(KitScreens, NamesTypesAndSavesFollowTheRecordsRules) {
    OpenKitTab();
    Press(Editor + "Panel/Tabs/Kit/ButtonTailor");
    ASSERT_EQ(Menu(), "TailorKit");
    auto& designer = run->harness->Get<UITailorKitMenu>("UIStart/TailorKit");
    // The same garment is followed through the refusal, the change of type, the save and the
    // deletion.
    const auto garment = designer.kitItem;

    // An empty name is refused with a notice and nothing is stored.
    designer.nameInputField->SetText("");
    Press(Designer + "ButtonSave");
    EXPECT_EQ(run->NoticeText(), UITailorKitMenu::NoNameNotice);
    EXPECT_EQ(Menu(), "TailorKit");
    EXPECT_FALSE(garment->created);
    run->CloseNotice();
    // The field takes no more than a name may hold; the record's rules refuse the rest.
    designer.nameInputField->SetText(std::string(70, 'a'));
    EXPECT_EQ(designer.nameInputField->text, std::string(Kelm::KitItem::maxNameLength, 'a'));
    struct Case {
        std::string name;
        std::optional<std::string> refusal;
    };
    // The limit is 64, and a four-byte UTF-8 character counts as two: 63 + 2 = 65, one over.
    // Counted in bytes the name would be three over, and counted as one character it would pass.
    const Case names[] = {
        {std::string(64, 'a'), std::nullopt},
        {std::string(65, 'a'), "Kit name is too long. Shorten it by 1 character(s)."},
        {std::string(63, 'a') + "\xF0\x9F\x9A\xB4",
         "Kit name is too long. Shorten it by 1 character(s)."},
        {"Two\nlines", "A kit name is one line of plain text"},
        {"Tab\there", "A kit name is one line of plain text"},
        {"", UITailorKitMenu::NoNameNotice},
    };
    for (const Case& c : names)
        EXPECT_EQ(Kelm::KitItem::NameRefusal(c.name), c.refusal) << c.name;
    // Markup typed into a name stays text.
    designer.nameInputField->SetText("<b>Bold</b>");
    // The tags must reach the title as typed, not be taken out or acted on.
    EXPECT_EQ(run->harness->Get<Engine::Text>(Designer + "Title").text, "<b>Bold</b>");

    // The type follows the dropdown; a skinsuit is time-trial kit on its own surface.
    Press(Designer + "TabButtons/Tab_Design");
    Colour({1, 0, 0, 1});
    Press(Designer + "Tabs/Design/ButtonFill");
    TapSurface({300, -300});
    EXPECT_EQ(Pixel(300, 300), Red);
    Press(Designer + "TabButtons/Tab_Info");
    run->harness->PickDropdown(Designer + "Tabs/Info/DropdownType", "Skinsuits");
    EXPECT_EQ(garment->type, "Skinsuits");
    EXPECT_EQ(garment->category, "TT");
    EXPECT_FALSE(Surface("Jerseys").Enabled());
    EXPECT_TRUE(Surface("Skinsuits").Enabled());
    // GetPixel32 counts rows from the bottom, so the point tapped at y -300 on the jersey is row
    // 512 - 300 = 212. White here shows that the red fill stayed on the jersey's surface.
    EXPECT_EQ(Surface("Skinsuits").texture()->GetPixel32(300, 212), White) << "a fresh design";

    designer.nameInputField->SetText("Chrono Suit");
    Press(Designer + "ButtonSave");
    // Opened from the team editor, so saving leads back there. Opened from the list further down,
    // the same button leads to the list.
    ASSERT_EQ(Menu(), "Team");
    ASSERT_TRUE(garment->created);
    // Kept to prove that the second save, with nothing changed, does not touch the date.
    const Engine::DateTime modified = garment->tailorKit->dateModified;

    // Saved again unchanged: nothing written, the date kept, and back all the same.
    Press(Editor + "Panel/Tabs/Kit/ButtonTailorKits");
    TapObject(*run->harness->Find("UIStart/TailorKits/Panel/Kits/Content")
                   .transform.Children()[0]
                   ->gameObject);
    ASSERT_EQ(Menu(), "TailorKit");
    Press(Designer + "ButtonSave");
    EXPECT_EQ(Menu(), "TailorKits");
    EXPECT_EQ(garment->tailorKit->dateModified, modified);

    // Deleted: gone from the store and the list.
    TapObject(*run->harness->Find("UIStart/TailorKits/Panel/Kits/Content")
                   .transform.Children()[0]
                   ->gameObject);
    Press(Designer + "ButtonDelete");
    EXPECT_EQ(Text("GameUI/Confirm/Panel/Message"), "Are you sure you want to delete Chrono Suit?");
    Confirm();
    EXPECT_EQ(Menu(), "TailorKits");
    // The id can still be read after the deletion because the test holds on to the garment.
    EXPECT_EQ(Store().GetKitItem(garment->id), nullptr);
    EXPECT_TRUE(
        run->harness->Find("UIStart/TailorKits/Panel/Kits/Content").transform.Children().empty());
}

TEST_F(KitScreens, AStoredPictureThatCannotBeRestoredSaysSoAndShowsABlankGarment) {
    auto& designer = run->harness->Get<UITailorKitMenu>("UIStart/TailorKit");
    auto item = Store().NewKitItem();
    item->name = "Broken";
    item->type = "Shorts";
    item->tailorKit = Kelm::TailorKit();
    // Spaces are not part of the base64 alphabet, so this text fails at decoding.
    item->tailorKit->SetTextureDataB64("this is not a picture");
    designer.ShowTailorKit(item, "", false, false);
    run->Settle(0.3f);
    EXPECT_EQ(Menu(), "TailorKit");
    // Only this sentence is looked for, which leaves the notice free to say more. The screen still
    // opens, on a white surface, instead of refusing the garment.
    EXPECT_NE(run->NoticeText().find("Something went wrong restoring the texture data."),
              std::string::npos);
    EXPECT_EQ(Surface("Shorts").texture()->GetPixel32(10, 10), White);
    run->CloseNotice();
    // The item was put in the store by hand, so it is taken out again here.
    Store().DeleteKitItem(item, true);
}

// A garment without a picture starts from its type's template: the lines between the parts
// of the garment on a white ground, as the template picture has them.
TEST_F(KitScreens, ANewGarmentStartsFromItsTypesTemplate) {
    auto& designer = run->harness->Get<UITailorKitMenu>("UIStart/TailorKit");
    const Engine::Color32 line{200, 200, 205, 255};
    // Rows counted from the bottom of the 512-pixel surface, just below a part's edge.
    for (const auto& [type, edgeRow] : {std::pair{"Jerseys", 306}, std::pair{"Socks", 255}}) {
        SCOPED_TRACE(type);
        auto item = Store().NewKitItem();
        item->name = std::string("Fresh ") + type;
        item->type = type;
        item->tailorKit = Kelm::TailorKit();
        designer.ShowTailorKit(item, "", false, false);
        run->Settle(0.3f);
        ASSERT_EQ(Menu(), "TailorKit");
        const Engine::Texture2D& shown = *Surface(type).texture();
        // The template's line crosses column 100 at this row, and 20 rows further down the ground
        // is white again. The exact line colour shows that the template was not blended or
        // recoloured on its way to the surface.
        EXPECT_EQ(shown.GetPixel32(100, edgeRow), line);
        EXPECT_EQ(shown.GetPixel32(100, edgeRow - 20), White);
        Store().DeleteKitItem(item, true);
    }
    // Leaves the designer, which was opened directly and not from another screen.
    run->StartUI().ShowMenuImmediate("Team", false);
}
