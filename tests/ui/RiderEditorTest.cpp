/*
 * Drives the rider editor menu through the booted UI and checks what it refuses, what it stores
 * and what it shows. A test usually gets a rider from the store, opens the editor on it over the
 * Team screen, fills controls by their path under the panel, and saves. Results are then read from
 * three places: the notice or menu on show, the shared rider object, and the record written to
 * file. Some controls change the rider at once while the typed entries wait for a save, so it
 * matters which of the three a check reads.
 */
#include <gtest/gtest.h>

#include "Scripts/Presentation/RiderMorphs.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/UI/Menus/UIRiderMenu.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "ui/TeamScreensFixture.h"

namespace {

// A plain C string, so one side of each join has to be a std::string. That is why the tests wrap
// it in std::string before adding a literal.
constexpr const char* Panel = "UIStart/Rider/Panel/";

class RiderEditor : public TeamScreens {
protected:
    void SetUp() override {
        TeamScreens::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lookup below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        editor = runtime.FindObjectOfType<UIRiderMenu>().Get();
        ASSERT_NE(editor, nullptr);
    }
    // Team is shown first because a successful save returns to the screen the editor was opened
    // over, and tests check for that screen.
    void Open(const std::shared_ptr<Kelm::Rider>& rider) {
        start->ShowMenuImmediate("Team");
        editor->ShowRider(rider);
        Seconds(0.2f);  // past the moment the filled controls are ignored
    }
    // Sets the text on the field component itself, so the field's tab need not be on show. The
    // power test relies on this when it types a weight while the Power tab is open.
    void Type(const std::string& path, const std::string& text) {
        harness.Get<Engine::InputField>(Panel + path).SetText(text);
    }
    std::string Shown(const std::string& path) const { return harness.TextOf(Panel + path); }
    void Tab(const std::string& name) {
        ASSERT_TRUE(harness.Click(Panel + ("Tab_" + name)));
        harness.Advance();
    }
    // Asserts that the click landed, not that the rider was accepted. Callers tell the two apart
    // by the notice, the menu or the file.
    void Save() { ASSERT_TRUE(harness.Click(std::string(Panel) + "ButtonSave")); }

    // Not owned. gtest builds a new fixture object for each test, so SetUp looks the menu up again
    // every time.
    UIRiderMenu* editor = nullptr;
};

}  // namespace

TEST_F(RiderEditor, TheEntriesAreCheckedInOrderAndNothingIsStoredOnARefusal) {
    struct Case {
        const char* weight;
        const char* height;
        const char* cadence;
        const char* day;
        const char* notice;  // nullptr: saved
    };
    // The order is weight, height, cadence, then date. Row one fails all four and reports the
    // weight; the row with height 0.09 and cadence 200 reports the height. The saved rows pin the
    // inclusive limits: weight 1 to 120, cadence 20 to 120, and a height of 0.1 where 0.09 is
    // refused.
    const Case cases[] = {
        {"0.5", ".", "200", "40", "Enter a valid weight"},  // the first failure wins
        {"", "1.8", "90", "14", "Enter a valid weight"},
        {"120.5", "1.8", "90", "14", "Maximum weight is 120kg"},
        {"70", "0.09", "200", "14", "Enter a valid height"},
        {"70", "", "90", "14", "Enter a valid height"},
        {"70", "1.8", "19", "14", "Enter a valid cadence"},
        {"70", "1.8", "121", "14", "Enter a valid cadence"},
        {"70", "1.8", "90", "31", "Enter a valid date of birth"},  // 31 February
        {"70", "1.8", "90", "", "Enter a valid date of birth"},
        {"1", "0.1", "20", "28", nullptr},
        {"120", "1.8", "120", "14", nullptr},
    };
    // One rider serves every row, so an accepted row changes what the next one starts from: after
    // the row with weight 1, the rider weighs 1.
    auto rider = AddRider("mine", "Jan", "Vos");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.weight) + " " + c.height + " " + c.cadence + " " + c.day);
        Open(rider);
        // Read anew for each row, since an earlier row may have saved a different weight.
        const float weightBefore = rider->weight;
        Type("Tabs/Metrics/InputFieldWeight", c.weight);
        Type("Tabs/Metrics/InputFieldHeight", c.height);
        Type("Tabs/Appearance/InputFieldCadence", c.cadence);
        Type("Tabs/Metrics/InputFieldDay", c.day);
        // Month and year stay at February 2000, so the day alone decides whether the date exists:
        // 28 passes and 31 does not.
        Type("Tabs/Metrics/InputFieldMonth", "02");
        Type("Tabs/Metrics/InputFieldYear", "2000");
        Save();
        if (c.notice != nullptr) {
            EXPECT_EQ(NoticeText(), c.notice);
            EXPECT_TRUE(start->IsMenuShowing("Rider")) << "the editor stays open";
            EXPECT_EQ(rider->weight, weightBefore);
            // Closed before the next row, because the saved rows expect no notice on show.
            CloseNotice();
        } else {
            EXPECT_FALSE(NoticeShown());
            EXPECT_FALSE(start->IsMenuShowing("Rider"));
            EXPECT_TRUE(start->IsMenuShowing("Team")) << "back where it was opened";
            // std::stoi throws on an empty string, so the day is parsed only here, where the row
            // was accepted and holds a number.
            EXPECT_EQ(rider->dateOfBirth,
                      Engine::DateTime(2000, 2, std::stoi(c.day), Engine::DateTimeKind::Utc));
            const Engine::JsonNode file = WrittenRecord("riders", "mine");
            // The fallback of 0 lies below both accepted ranges, so a key missing from the file
            // fails these checks.
            EXPECT_FLOAT_EQ(file.value("weight", 0.0f), rider->weight);
            EXPECT_FLOAT_EQ(file.value("cadence", 0.0f), std::stof(c.cadence));
        }
    }
}

// Every weight the editor takes is one a stored rider may hold: the saved file loads back
// with the weight typed, and a file's weight beyond the editor's range loads at its end.
TEST_F(RiderEditor, ASavedWeightLoadsBackAsTyped) {
    auto rider = AddRider("mine", "Jan", "Vos");
    for (const char* typed : {"1", "29.5", "61.5", "120"}) {
        SCOPED_TRACE(typed);
        Open(rider);
        Type("Tabs/Metrics/InputFieldWeight", typed);
        Save();
        // Stops here on a refusal, as the record read next would not hold the typed weight.
        ASSERT_FALSE(NoticeShown()) << NoticeText();
        Kelm::Rider loaded;
        ASSERT_TRUE(Engine::Json::FromJson(WrittenRecord("riders", "mine"), loaded));
        EXPECT_FLOAT_EQ(loaded.weight, std::stof(typed));
    }
    // Starts from the last record saved and replaces the weight in memory alone. Loading clamps
    // instead of refusing: 0.5 becomes 1 and 150 becomes 120.
    for (const auto& [stored, loads] : {std::pair{0.5f, 1.0f}, std::pair{150.0f, 120.0f}}) {
        Engine::JsonNode file = WrittenRecord("riders", "mine");
        file["weight"] = stored;
        Kelm::Rider loaded;
        ASSERT_TRUE(Engine::Json::FromJson(file, loaded));
        EXPECT_FLOAT_EQ(loaded.weight, loads) << stored;
    }
}

TEST_F(RiderEditor, AnEmptyNameRemovesANewRiderSilentlyAndIsRefusedForASavedOne) {
    auto draft = store->NewRider();
    Open(draft);
    EXPECT_EQ(Shown("Title"), "New Rider");
    // The last name is left as the new draft has it. A first name alone is not enough to keep the
    // draft, and saving drops it from the store without a notice.
    Type("Tabs/Identity/InputFieldFirstName", "Jan");
    Save();
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(store->riders.Contains(draft->id));
    EXPECT_TRUE(start->IsMenuShowing("Team"));

    auto saved = AddRider("mine", "Jan", "Vos");
    // Puts a file on disk before the refusal, so that the last check can show it survived.
    store->SaveRider(saved, false);
    Open(saved);
    Type("Tabs/Identity/InputFieldLastName", "");
    Save();
    EXPECT_EQ(NoticeText(), "Enter a valid name");
    EXPECT_TRUE(store->riders.Contains("mine"));
    EXPECT_EQ(saved->lastName, "Vos");
    EXPECT_FALSE(WrittenRecord("riders", "mine").empty()) << "the file stays";
}

TEST_F(RiderEditor, SavingStoresTheIdentityRoleAndAbilities) {
    auto draft = store->NewRider();
    Open(draft);
    Type("Tabs/Identity/InputFieldFirstName", "Lena");
    Type("Tabs/Identity/InputFieldLastName", "Brink");
    harness.PickDropdown(std::string(Panel) + "Tabs/Identity/RoleDropdown", "Free Rider");
    Tab("Abilities");
    harness.SetSlider(std::string(Panel) + "Tabs/Abilities/SliderClimb", 0.8f);
    EXPECT_FLOAT_EQ(draft->stats.climb, 0.8f) << "the slider edits the rider at once";
    Tab("Power");
    // The slider runs over a fraction of the maximum, so 0.5 is stored as half of MaxFTP, unlike
    // the climb slider, whose value is stored as it is.
    harness.SetSlider(std::string(Panel) + "Tabs/Power/SliderFTP", 0.5f);
    Save();
    EXPECT_TRUE(draft->created);
    EXPECT_EQ(draft->role, Kelm::TeamRole::FreeRider);
    EXPECT_FLOAT_EQ(draft->stats.ftp, 0.5f * Kelm::Rider::MaxFTP);
    const Engine::JsonNode file = WrittenRecord("riders", draft->id);
    EXPECT_EQ(file.value("firstName", ""), "Lena");
    EXPECT_EQ(file.value("lastName", ""), "Brink");
}

// The editor is a form: Tab walks the fields of the tab on show, Return saves.
TEST_F(RiderEditor, TheKeyboardFillsTheNamesAndReturnSaves) {
    auto draft = store->NewRider();
    Open(draft);
    // Both names are cleared so that the text typed by key is all they hold when the record is
    // compared.
    Type("Tabs/Identity/InputFieldFirstName", "");
    Type("Tabs/Identity/InputFieldLastName", "");
    // Nothing has been focused by the test yet, so the first Tab is expected to land on the first
    // field.
    harness.PressKey(Engine::UIKey::Tab);
    ASSERT_NE(harness.Focused(), nullptr);
    EXPECT_EQ(harness.Focused()->name, "InputFieldFirstName");
    harness.TypeText("Lena");
    harness.PressKey(Engine::UIKey::Tab);
    ASSERT_NE(harness.Focused(), nullptr);
    EXPECT_EQ(harness.Focused()->name, "InputFieldLastName");
    harness.TypeText("Brink");
    harness.PressKey(Engine::UIKey::Return);
    EXPECT_TRUE(draft->created);
    const Engine::JsonNode file = WrittenRecord("riders", draft->id);
    EXPECT_EQ(file.value("firstName", ""), "Lena");
    EXPECT_EQ(file.value("lastName", ""), "Brink");
}

TEST_F(RiderEditor, PedalExpressionsWrapAround) {
    auto rider = AddRider("mine", "Jan", "Vos");
    // 7 is the last expression and 1 the first: next goes from 7 to 1, and previous from 1 back to
    // 7.
    rider->pex = 7;
    Open(rider);
    Tab("Appearance");
    ASSERT_TRUE(harness.Click(std::string(Panel) + "Tabs/Appearance/PexNext"));
    EXPECT_EQ(rider->pex, 1);
    EXPECT_EQ(Shown("Tabs/Appearance/PexLabel"), "Pedal Expression 1");
    ASSERT_TRUE(harness.Click(std::string(Panel) + "Tabs/Appearance/PexPrevious"));
    EXPECT_EQ(rider->pex, 7);
}

TEST_F(RiderEditor, ThePowerBoxesFollowTheFTPAndTheWeight) {
    auto rider = AddRider("mine", "Jan", "Vos");
    rider->stats.ftp = 4.0f;
    Open(rider);
    Tab("Power");
    // The inverse of the slider's scale, which puts the FTP at 4.0 w/kg. With 70 kg typed below,
    // the one-hour box shows 4.0 * 70 = 280 watts.
    harness.SetSlider(std::string(Panel) + "Tabs/Power/SliderFTP", 4.0f / Kelm::Rider::MaxFTP);
    Type("Tabs/Metrics/InputFieldWeight", "70");
    EXPECT_EQ(Shown("Tabs/Power/Power1Hour/Power"), "280 watts");
    EXPECT_EQ(Shown("Tabs/Power/Power1Hour/WPKG"), "4.0 w/kg");
    EXPECT_EQ(Shown("Tabs/Power/Power5Mins/WPKG"), "4.7 w/kg");
    // An empty weight counts as zero for the watts, while the w/kg figure comes from the FTP and
    // stays.
    Type("Tabs/Metrics/InputFieldWeight", "");
    EXPECT_EQ(Shown("Tabs/Power/Power20Mins/Power"), "0 watts");
    EXPECT_EQ(Shown("Tabs/Power/Power20Mins/WPKG"), "4.2 w/kg");
}

TEST_F(RiderEditor, AReadOnlyRiderIsRefusedUnlessEveryRecordIsEditable) {
    auto rider = AddRider("preset", "Ada", "Kerr");
    rider->readOnly = true;
    // Called directly instead of through Open, since the menu is expected to stay closed.
    editor->ShowRider(rider);
    EXPECT_EQ(NoticeText(), "You can not edit this rider");
    EXPECT_FALSE(start->IsMenuShowing("Rider"));
    CloseNotice();
    World::Instance()->TEST_EDIT_ALL = true;
    editor->ShowRider(rider);
    EXPECT_TRUE(start->IsMenuShowing("Rider"));
    // The flag sits on the shared World instance, so it is put back. The check above is an EXPECT,
    // which lets this line run even when that check fails.
    World::Instance()->TEST_EDIT_ALL = false;
}

TEST_F(RiderEditor, ThePreviewShowsTheRiderOnAnInertCopy) {
    auto rider = AddRider("mine", "Jan", "Vos");
    Open(rider);
    ASSERT_NE(editor->studioPlayer.Get(), nullptr);
    // The preview player holds the same rider object, so edits reach it without copying. Its
    // controller is disabled but still carries the rider's cadence.
    EXPECT_EQ(editor->studioPlayer->rider, rider);
    ASSERT_NE(editor->rcontrollerStudio.Get(), nullptr);
    EXPECT_FALSE(editor->rcontrollerStudio->Enabled());
    EXPECT_EQ(editor->rcontrollerStudio->cadence, static_cast<float>(rider->cadence));
}

TEST_F(RiderEditor, MorphRowsEditTheRidersShapesAndResetToTheirStart) {
    auto rider = AddRider("mine", "Jan", "Vos");
    Open(rider);
    ASSERT_NE(editor->studioPlayer.Get(), nullptr);
    auto shapes = editor->studioPlayer->gameObject->AddComponent<RiderMorphs>();
    const auto shape = [](const char* id, const char* label, float blend, float max, bool whole,
                          float start, float multiplier) {
        RiderMorphTransform made;
        made.morphId = id;
        made.morphLabel = label;
        made.blend = blend;
        made.sliderMax = max;
        made.isInteger = whole;
        made.startBlend = start;
        made.blendMultiplier = multiplier;
        return made;
    };
    // The arguments after the label are blend, slider maximum, whole numbers, start blend and
    // multiplier. Nose has a start and a multiplier that differ from its blend, so a reset can be
    // told from a return to the opening value.
    shapes->riderMorphTransforms = {shape("female", "Female", 0, 1, false, 0, 1),
                                    shape("nose", "Nose", 0.2f, 1, false, 1.0f, 2.0f),
                                    shape("hair", "Hair", 3, 20, true, 6, 1)};
    // The shapes must be in place before the rows are drawn, as the rows are built from them.
    editor->riderMorphs = shapes;
    editor->DrawMorphFields();
    Tab("Appearance");
    Engine::Transform& content =
        harness.Find(std::string(Panel) + "Tabs/Appearance/Fields/Content").transform;
    ASSERT_EQ(content.Children().size(), 2u) << "the female shape is not offered";
    // With the female shape left out, row 0 is entry 1 of the list, which is why the blend is
    // checked at index 1 below.
    Engine::GameObject& nose = *content.Children()[0]->gameObject;
    EXPECT_TRUE(nose.ActiveInHierarchy());
    EXPECT_EQ(nose.transform.Find("Name")->gameObject->GetComponent<Engine::Text>()->text, "Nose");
    auto slider = nose.transform.Find("Slider")->gameObject->GetComponent<Engine::Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 0.2f);
    EXPECT_TRUE(content.Children()[1]
                    ->gameObject->transform.Find("Slider")
                    ->gameObject->GetComponent<Engine::Slider>()
                    ->wholeNumbers);

    slider->SetValue(0.7f);
    EXPECT_FLOAT_EQ(rider->morphs["nose"], 0.7f);
    EXPECT_FLOAT_EQ(shapes->riderMorphTransforms[1].blend, 0.7f);
    // Pressing reset only raises the question; the value changes once the choice is confirmed.
    ASSERT_TRUE(
        nose.transform.Find("ResetButton")->gameObject->GetComponent<Engine::Button>()->Press());
    EXPECT_EQ(harness.TextOf("GameUI/Confirm/Panel/Message"),
              "Are you sure you want to reset Nose to its original setting?");
    ui->ConfirmChoice();
    // The start blend is divided by the multiplier: 1.0 / 2.0 = 0.5, not the 0.2 that the shape
    // opened with.
    EXPECT_FLOAT_EQ(rider->morphs["nose"], 0.5f);
}
