/*
 * Checks the kit picker and the screens it leads to: what each slot lists, how a row shows its
 * state, what a purchase charges and stores, which slots an item goes to, and which models or
 * pictures the rows draw. The usual path is the team editor, a slot button, a row and, for an item
 * not yet owned, the purchase screen and a confirmation that pays and puts the item on. Tests read
 * the balance, inventory and kits from the team itself beside the texts on screen. Some steps
 * return to the editor directly, to skip its rebuild.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Presentation/BikeWheels.h"
#include "Scripts/UI/ClothingShape.h"
#include "Scripts/UI/Menus/UIKitPicker.h"
#include "Scripts/UI/Menus/UIPurchaseMenu.h"
#include "Scripts/UI/ModelRenderTexture.h"
#include "Scripts/World/Player.h"
#include "kits/KitScreensFixture.h"

namespace {

// Gives -1 when the child or its group is missing. No expected alpha has that value, so a missing
// badge fails even where 0, a hidden one, is expected.
float RowAlpha(Engine::GameObject& row, const char* child) {
    Engine::Transform* found = row.transform.Find(child);
    auto* group = found ? found->gameObject->GetComponent<Engine::CanvasGroup>().Get() : nullptr;
    return group != nullptr ? group->alpha : -1.0f;
}

}  // namespace

TEST_F(KitScreens, EverySlotButtonListsItsItemsCheapestRankFirst) {
    OpenKitTab();
    struct Case {
        std::string button;
        std::vector<std::string> rows;
    };
    // "None" comes first where a slot may stay empty. Bikes, wheels, jerseys, shorts and shoes
    // have no such row.
    const std::vector<Case> road = {
        {"ButtonBike", {"Unbranded Tarmac Pro Disc"}},
        {"ButtonWheels", {"Unbranded C17 Rim", "Unbranded C17 Disc"}},
        {"ButtonHelmet", {"None", "Brac Road Helmet", "Test Aero Helmet", "Test Pro Helmet"}},
        {"ButtonEyewear", {"None", "Brac Glasses"}},
        {"ButtonJersey", {"Brac Jersey"}},  // the champion's jersey is withdrawn from sale
        {"ButtonShorts", {"Brac Bib Shorts"}},
        {"ButtonSocks", {"None", "Brac Socks"}},
        {"ButtonShoes", {"Kelm Road Shoes"}},
        {"ButtonGloves", {"None", "Kelm Mitts"}},
    };
    const std::vector<Case> timeTrial = {
        {"ButtonBike", {"Unbranded TT Pro Disc"}},
        {"ButtonWheels", {"Unbranded Carbon Tubeless Dish Disc"}},
        {"ButtonHelmet", {"None", "Kelm Corsa TT"}},
        {"ButtonSkinsuit", {"Brac Skinsuit"}},
        // Socks, shoes and gloves list the same items in either category.
    };
    // The back button leads to the editor again.
    Press(Road + "ButtonBike");
    ASSERT_EQ(Menu(), "KitPicker");
    Press(Picker + "ButtonBack");
    ASSERT_EQ(Menu(), "Team");
    // Road comes first because the editor opens on it; the switch is pressed once, before the
    // first time-trial slot.
    for (const auto& [category, cases] : {std::pair{Road, road}, std::pair{TT, timeTrial}}) {
        if (category == TT)
            Press(Editor + "Panel/Tabs/Kit/RiderImage/TTSwitch");
        for (const Case& c : cases) {
            // Names the slot in a failure, since the same checks run for each button.
            SCOPED_TRACE(category + c.button);
            // The button's own click: the list is built at once, no frame needed.
            ASSERT_TRUE(run->harness->Click(category + c.button));
            ASSERT_EQ(Menu(), "KitPicker");
            EXPECT_EQ(PickerRows(), c.rows);
            EXPECT_EQ(Text(Picker + "KredosBox/Kredos"), "50,000");
            // Straight back to the editor as it stands, without its rebuild.
            run->StartUI().ShowMenuImmediate("Team", false);
        }
    }
}

TEST_F(KitScreens, RowsShowOwnedWornBuyableAndLockedItems) {
    OpenKitTab();
    Press(Road + "ButtonHelmet");
    ASSERT_EQ(Menu(), "KitPicker");
    struct Case {
        const char* name;
        float buy, locked, tick;
        const char* rank;
    };
    // The columns are the alphas of the price, lock and tick badges. The worn helmet is owned, so
    // it shows a tick and no price. The locked one shows its lock instead of a price, and "None"
    // has no tick while a helmet is worn.
    const Case cases[] = {
        {"None", 0, 0, 0, "Unranked"},
        {"Brac Road Helmet", 0, 0, 1, "Unranked"},
        {"Test Aero Helmet", 1, 0, 0, "Unranked"},
        {"Test Pro Helmet", 0, 1, 0, "World Tour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::GameObject* row = PickerRow(c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(RowAlpha(*row, "Buy"), c.buy);
        EXPECT_EQ(RowAlpha(*row, "Locked"), c.locked);
        EXPECT_EQ(RowAlpha(*row, "Tick"), c.tick);
        EXPECT_EQ(RowText(*row, "Rank"), c.rank);
    }
    Engine::GameObject* buyable = PickerRow("Test Aero Helmet");
    EXPECT_EQ(RowText(*buyable, "Buy/Cost"), "6,000");
    // Compared as 8-bit values, so small float differences in the row's colour do not matter.
    EXPECT_EQ(Engine::Color32(buyable->GetComponent<Engine::Image>()->color),
              Engine::Color32(85, 85, 115, 255));

    // A locked item says why and is neither bought nor worn.
    TapRow("Test Pro Helmet");
    EXPECT_EQ(run->NoticeText(),
              "This item is locked.\nYour team must be at least World Tour ranking.");
    EXPECT_FALSE(run->StartUI().IsMenuShowing("Purchase"));
    // The refusal must leave both the balance and the worn helmet alone.
    EXPECT_EQ(team->kredos, StartMoney);
    EXPECT_EQ(team->kit.helmet, "KitHelmets_Brac");
    run->CloseNotice();

    // "None" empties the slot; an owned item is worn at once.
    TapRow("None");
    // An empty id is how a kit records a slot with nothing in it.
    EXPECT_EQ(team->kit.helmet, "");
    TapRow("Brac Road Helmet");
    EXPECT_EQ(team->kit.helmet, "KitHelmets_Brac");
    EXPECT_EQ(RowAlpha(*PickerRow("Brac Road Helmet"), "Tick"), 1.0f);
}

TEST_F(KitScreens, APurchaseIsPaidOnceSavedWithTheTeamAndWornEvenOnADoubleTap) {
    OpenKitTab();
    Press(Road + "ButtonHelmet");
    TapRow("Test Aero Helmet");
    // Choosing an item that is not owned only opens the summary; the kit and the balance wait for
    // the confirmation.
    ASSERT_TRUE(run->StartUI().IsMenuShowing("Purchase"));
    const std::string summary = "UIStart/Purchase/Panel/Summary/";
    EXPECT_EQ(Text(summary + "Item Name"), "Test Aero Helmet");
    EXPECT_EQ(Text(summary + "Quantity"), "x1");
    EXPECT_EQ(Text(summary + "Cost/Kredos"), "6,000");
    EXPECT_EQ(Text(summary + "Total/Kredos"), "6,000");
    EXPECT_EQ(team->kredos, StartMoney) << "nothing is paid before the confirmation";

    Press("UIStart/Purchase/Panel/ButtonPurchase");
    EXPECT_EQ(Text("GameUI/Confirm/Panel/Message"),
              "Purchase 1x Test Aero Helmet for €6,000 kredos?");
    // Two taps on yes before the dialog has gone.
    run->Global().ConfirmChoice();
    run->Global().ConfirmChoice();
    run->Settle(0.3f);
    EXPECT_FALSE(run->StartUI().IsMenuShowing("Purchase"));
    EXPECT_EQ(team->kredos, StartMoney - 6000);
    EXPECT_EQ(std::count(team->inventory.begin(), team->inventory.end(), "KitHelmets_TestAero"), 1);
    // One purchase leaves one transaction, so a repeated yes would show here as well as in the
    // balance.
    EXPECT_EQ(team->transactions.size(), 1u);
    EXPECT_EQ(team->kit.helmet, "KitHelmets_TestAero");
    EXPECT_FALSE(run->NoticeShown()) << run->NoticeText();

    // The balance and the item reached the team's file together.
    const Engine::JsonNode written = Written("teams", team->id);
    ASSERT_FALSE(written.is_null());
    EXPECT_EQ(written["kredos"], StartMoney - 6000);
    const auto& stored = written["inventory"];
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "KitHelmets_TestAero"), 1);

    // Now owned: no price on its row, and choosing it again costs nothing.
    EXPECT_EQ(RowAlpha(*PickerRow("Test Aero Helmet"), "Buy"), 0.0f);
    // An owned item skips the purchase screen and is put on directly.
    TapRow("Test Aero Helmet");
    EXPECT_FALSE(run->StartUI().IsMenuShowing("Purchase"));
    EXPECT_EQ(team->kredos, StartMoney - 6000);
}

TEST_F(KitScreens, TheSummaryGroupsThousandsAndTheBackButtonBuysNothing) {
    auto item = Store().GetKitItem("KitHelmets_TestPro");
    // Opened directly, because this helmet is locked for the team and the picker would only show a
    // notice.
    auto& screen = run->harness->Get<UIPurchaseMenu>("UIStart/Purchase");
    int paid = 0;
    // The callback stands for the payment and merely counts, so the team is not involved. It
    // refers to a local variable and must not run after the test ends.
    screen.ShowPurchase(item, 2, [&] { ++paid; });
    run->Settle(0.3f);
    const std::string summary = "UIStart/Purchase/Panel/Summary/";
    EXPECT_EQ(Text(summary + "Quantity"), "x2");
    EXPECT_EQ(Text(summary + "Cost/Kredos"), "9,000");
    // Two at 9,000 each make 18,000; the cost line stays at the price of one.
    EXPECT_EQ(Text(summary + "Total/Kredos"), "18,000");
    Press("UIStart/Purchase/Panel/ButtonBack");
    EXPECT_FALSE(run->StartUI().IsMenuShowing("Purchase"));
    run->Global().ConfirmChoice();  // a stale confirmation finds nothing to pay
    EXPECT_EQ(paid, 0);
}

TEST_F(KitScreens, EquippingFollowsTheSlotRules) {
    OpenKitTab();
    auto& picker = run->harness->Get<UIKitPicker>("UIStart/KitPicker");
    // The picker equips its active team, so the checks on this team mean nothing unless the two
    // are the same.
    ASSERT_EQ(picker.activeTeam, team);
    // Puts a minimal road item into the store. Brakes and wheel set are set only when given, so
    // gloves and jerseys carry neither. Items at cost 0 can be put on without a purchase.
    const auto add = [&](const std::string& id, const std::string& type, int cost,
                         const std::string& breaks, const std::string& wheelset = "") {
        auto item = std::make_shared<Kelm::KitItem>();
        item->id = id;
        item->name = id;
        item->type = type;
        item->category = "road";
        item->cost = cost;
        if (!breaks.empty())
            item->Set("breaks", breaks);
        if (!wheelset.empty())
            item->Set("defaultWheelset", wheelset);
        Store().kitItems.Set(id, item);
        return item;
    };
    const auto gloves = add("KitGloves_Test", "Gloves", 0, "");
    const auto jersey = add("KitJerseys_Test", "Jerseys", 0, "");
    // The one added item with a price: a bike may bring these wheels only when they are in the
    // inventory.
    add("KitWheels_TestDeep", "Wheels", 500, "disc");
    add("KitWheels_TestWornDisc", "Wheels", 0, "disc");
    // The wheel set is named without the "KitWheels_" prefix, and the picker must arrive at the
    // full id "KitWheels_TestDeep".
    const auto bike = add("KitBikes_TestAero", "Bikes", 0, "disc", "TestDeep");

    // Gloves go on both kits; a jersey goes on the road kit even while time trial is chosen.
    picker.currentCategory = "TT";
    picker.SelectKitItem(gloves);
    picker.SelectKitItem(jersey);
    EXPECT_EQ(team->kit.gloves, "KitGloves_Test");
    EXPECT_EQ(team->ttKit.gloves, "KitGloves_Test");
    EXPECT_EQ(team->kit.jersey, "KitJerseys_Test");
    // The jersey must not slip into the time-trial kit just because that category is open.
    EXPECT_EQ(team->ttKit.jersey, Kelm::Kit::DefaultTTKit().jersey);
    picker.currentCategory = "road";

    // A bike brings its own wheels when owned, keeps worn wheels of its brakes, else falls
    // back to the unbranded wheels of its brakes.
    struct Case {
        const char* what;
        bool ownDefault;
        std::string worn;
        std::string expected;
    };
    // The first case owns the bike's own wheels and gets them. The second does not, but wears disc
    // wheels that suit the disc bike, so they stay. The third wears rim wheels, which do not fit,
    // and ends on the unbranded disc set.
    const Case cases[] = {
        {"default wheels owned", true, "KitWheels_UnbrandedC17Rim", "KitWheels_TestDeep"},
        {"worn wheels of the same brakes", false, "KitWheels_TestWornDisc",
         "KitWheels_TestWornDisc"},
        {"neither", false, "KitWheels_UnbrandedC17Rim", "KitWheels_UnbrandedC17Disc"},
    };
    for (const Case& c : cases) {
        // Starts each case from the default inventory, or the deep wheels owned in the first case
        // would also decide the other two.
        team->inventory = Kelm::Kit::DefaultInventory();
        if (c.ownDefault)
            team->inventory.push_back("KitWheels_TestDeep");
        team->kit.wheels = c.worn;
        picker.SelectKitItem(bike);
        EXPECT_EQ(team->kit.bike, "KitBikes_TestAero") << c.what;
        EXPECT_EQ(team->kit.wheels, c.expected) << c.what;
    }
    // Wheels need a bike to fit.
    team->kit.bike.clear();
    Press(Road + "ButtonWheels");
    // With no bike there are no brakes to match wheels against, so the slot answers with a notice.
    EXPECT_EQ(run->NoticeText(), UIKitPicker::NoBikeNotice);
    // Takes the five added items out of the store again.
    for (const char* id : {"KitGloves_Test", "KitJerseys_Test", "KitWheels_TestDeep",
                           "KitWheels_TestWornDisc", "KitBikes_TestAero"})
        Store().DeleteKitItem(Store().GetKitItem(id), true);
}

// Rows of items with a model show it in 3-D: a bike on the wheels it would be ridden on, a
// wheel set as one front and one rear wheel; items without a model, and "None", show no
// picture. Garment rows show the garment's picture.
TEST_F(KitScreens, RowsShowTheItemsModelOrPicture) {
    OpenKitTab();
    // Gives null when the row, its picture child or the model component is missing, so a null
    // alone does not tell which.
    const auto preview = [&](const std::string& row) -> ModelRenderTexture* {
        Engine::GameObject* found = PickerRow(row);
        Engine::Transform* render = found ? found->transform.Find("Render") : nullptr;
        return render ? render->gameObject->GetComponent<ModelRenderTexture>().Get() : nullptr;
    };
    // Finds the image a row draws into: "Render" for models, "JerseysMask/Kit" for a jersey.
    const auto image = [&](const std::string& row, const char* child) -> Engine::RawImage* {
        Engine::GameObject* found = PickerRow(row);
        Engine::Transform* at = found ? found->transform.Find(child) : nullptr;
        return at ? at->gameObject->GetComponent<Engine::RawImage>().Get() : nullptr;
    };

    Press(Road + "ButtonBike");
    ModelRenderTexture* bike = preview("Unbranded Tarmac Pro Disc");
    ASSERT_NE(bike, nullptr);
    ASSERT_NE(bike->Subject(), nullptr);
    EXPECT_TRUE(bike->Subject()->ActiveInHierarchy());
    EXPECT_EQ(bike->Subject()->layer, Player::PreviewLayer);
    EXPECT_EQ(bike->Subject()->GetComponent<BikeWheels>()->wheelSet, team->kit.wheels)
        << "the worn wheels suit the bike's brakes";
    Engine::RawImage* drawn = image("Unbranded Tarmac Pro Disc", "Render");
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->Enabled());
    // The row must draw the very texture its model is rendered to, not a copy or a picture from
    // another row.
    EXPECT_TRUE(drawn->texture && bike->renderTexture && drawn->texture == bike->renderTexture);
    EXPECT_EQ(drawn->color.a, 1.0f);
    run->StartUI().ShowMenuImmediate("Team", false);

    Press(Road + "ButtonWheels");
    ModelRenderTexture* wheels = preview("Unbranded C17 Rim");
    ASSERT_NE(wheels, nullptr);
    ASSERT_NE(wheels->Subject(), nullptr);
    // The subject is one wheel of two, so its parent is asked for both. Each is a full set with
    // one half switched off: the first shows the front wheel, the second the rear.
    const auto pair = wheels->Subject()->transform.Parent()->Children();
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_TRUE(pair[0]->Find("Front")->gameObject->ActiveSelf());
    EXPECT_FALSE(pair[0]->Find("Back")->gameObject->ActiveSelf());
    EXPECT_FALSE(pair[1]->Find("Front")->gameObject->ActiveSelf());
    EXPECT_TRUE(pair[1]->Find("Back")->gameObject->ActiveSelf());
    run->StartUI().ShowMenuImmediate("Team", false);

    // Worn items show their model; "None" shows nothing.
    for (const auto& [button, row] :
         {std::pair{"ButtonHelmet", "Brac Road Helmet"}, std::pair{"ButtonEyewear", "Brac Glasses"},
          std::pair{"ButtonShoes", "Kelm Road Shoes"}}) {
        SCOPED_TRACE(row);
        Press(Road + button);
        ModelRenderTexture* item = preview(row);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->Subject(), nullptr);
        EXPECT_TRUE(item->Subject()->ActiveInHierarchy());
        ASSERT_NE(image(row, "Render"), nullptr);
        EXPECT_TRUE(image(row, "Render")->Enabled());
        // Shoes have no "None" row to check. The name is made a string first, because comparing
        // two char pointers would compare addresses.
        if (std::string(button) != "ButtonShoes") {
            EXPECT_EQ(preview("None"), nullptr);
            // A missing row would also give a null preview above, so the row's image must be found
            // before it is checked to be off.
            ASSERT_NE(image("None", "Render"), nullptr);
            EXPECT_FALSE(image("None", "Render")->Enabled());
        }
        run->StartUI().ShowMenuImmediate("Team", false);
    }

    Press(Road + "ButtonJersey");
    Engine::RawImage* jersey = image("Brac Jersey", "JerseysMask/Kit");
    ASSERT_NE(jersey, nullptr);
    EXPECT_TRUE(jersey->Enabled());
    ASSERT_NE(jersey->texture, nullptr) << "a garment picture, not a white square";
    // The corner lies outside a jersey's outline and must be fully transparent, while the point in
    // the middle, a third of the way up, is on the body and must be opaque.
    EXPECT_EQ(jersey->texture->GetPixel32(1, 1).a, 0) << "cut to a jersey's outline";
    EXPECT_EQ(jersey->texture->GetPixel32(ClothingShape::Size / 2, ClothingShape::Size / 3).a, 255);
    run->StartUI().ShowMenuImmediate("Team", false);
}

// The colours screen lists each paintable part of the worn bike once, though the bike lists it
// on each of its levels of detail.
TEST_F(KitScreens, TheColoursScreenListsEachBikePartOnce) {
    OpenKitTab();
    Press(Road + "ButtonBike");
    Press(Picker + "ButtonColors");
    ASSERT_EQ(Menu(), "KitColors");
    std::vector<std::string> rows;
    // Rows are read in the order they are shown, so a repeated part, a missing one or a changed
    // order fails.
    for (Engine::Transform* row :
         run->harness->Find("UIStart/KitColors/Panel/Fields/Content").transform.Children())
        rows.push_back(RowText(*row->gameObject, "Name"));
    EXPECT_EQ(rows, (std::vector<std::string>{"Frame", "Bars and saddle"}));
}
