#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/BracPaint.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/UIColorSquare.h"
#include "account/AccountFixture.h"
#include "engine/UI/EventSystem.h"
#include "support/WrittenRecords.h"

// One booted game for the whole suite: a player registered and logged in on the local web
// service, with a career team. Each test starts on the login dashboard with the team's money,
// inventory and kits as the store made them.
class KitScreens : public ::testing::Test {
protected:
    static constexpr int StartMoney = 50000;
    static inline const std::string Dash = "UIStart/Dashboard/Panel/";
    static inline const std::string Editor = "UIStart/Team/";
    static inline const std::string Road = "UIStart/Team/Panel/Tabs/Kit/Categories/road/";
    static inline const std::string TT = "UIStart/Team/Panel/Tabs/Kit/Categories/TT/";
    static inline const std::string Picker = "UIStart/KitPicker/Panel/";
    static inline const std::string Designer = "UIStart/TailorKit/Panel/";

    static void SetUpTestSuite() {
        device = std::make_unique<Device>();
        run = std::make_unique<GameRun>(*device);
        if (!run->booted)
            return;
        run->Register("kits@example.org", "secret1");
        run->LogIn("kits@example.org", "secret1");
        run->CloseNotice();
    }
    static void TearDownTestSuite() {
        run.reset();
        device.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(run && run->booted);
        ASSERT_TRUE(run->Store().myPlayerData);
        Vendor& store = run->Store();
        // Made afresh for every test, so no test sees what another did to it.
        team = std::make_shared<Kelm::Team>();
        team->id = "kits-team";
        team->name = "Kestrel Kits";
        team->countryCode = "BE";
        team->created = true;
        team->lastSalaryRoutine = Engine::DateTime::Now();
        store.teams.Set(team->id, team);
        store.myPlayerData->campaign.SetTeam(*team);
        // Shop items the default inventory does not hold: one to buy, one above the team's rank.
        for (const auto& [id, name, cost, level] :
             {std::tuple<std::string, std::string, int, int>{"KitHelmets_TestAero",
                                                             "Test Aero Helmet", 6000, 0},
              {"KitHelmets_TestPro", "Test Pro Helmet", 9000, 2}}) {
            auto item = std::make_shared<Kelm::KitItem>();
            item->id = id;
            item->name = name;
            item->type = "Helmets";
            item->category = "road";
            item->cost = cost;
            item->level = level;
            item->weightKg = 0.25f;
            store.kitItems.Set(id, item);
        }
        // Painted garments of an earlier test are not this test's.
        std::vector<std::shared_ptr<Kelm::KitItem>> painted;
        for (const auto& [id, item] : store.kitItems)
            if (item && item->tailorKit)
                painted.push_back(item);
        for (const auto& item : painted)
            store.DeleteKitItem(item, true);
        team->kredos = StartMoney;
        team->inventory = Kelm::Kit::DefaultInventory();
        team->kit = Kelm::Kit::DefaultKit();
        team->ttKit = Kelm::Kit::DefaultTTKit();
        run->CloseNotice();
        run->Global().HideMenuImmediate("Confirm");
        run->StartUI().ShowMenuImmediate("Dashboard");
        run->Settle(0.3f);
    }

    Vendor& Store() const { return run->Store(); }
    // A press on a button of the layout and the frames that let the screen change.
    void Press(const std::string& path) const {
        EXPECT_TRUE(run->harness->Click(path)) << path;
        run->Settle(0.3f);
    }
    // The text of a child of a row (rows share their template's name, so paths cannot tell
    // them apart).
    static std::string RowText(Engine::GameObject& row, const char* child) {
        Engine::Transform* found = row.transform.Find(child);
        auto* text = found ? found->gameObject->GetComponent<Engine::Text>().Get() : nullptr;
        return text != nullptr ? text->text : "?";
    }
    std::string Menu() const { return run->Menu(); }
    std::string Text(const std::string& path) const { return run->harness->TextOf(path); }
    bool Shown(const std::string& path) const { return run->harness->IsShown(path); }

    // From the login dashboard to the team editor's Kit tab, by the buttons a player presses.
    void OpenKitTab() {
        Press(Dash + "ButtonCampaign");
        ASSERT_EQ(Menu(), "DashboardCampaign");
        Press("UIStart/DashboardCampaign/Panel/RightPanels/TeamSummary/ButtonMyTeam");
        ASSERT_EQ(Menu(), "MyTeam");
        Press("UIStart/MyTeam/Panel/ButtonEdit");
        ASSERT_EQ(Menu(), "Team");
        Press(Editor + "Panel/TabButtons/Tab_Kit");
    }
    // The names of the picker's rows, top to bottom.
    std::vector<std::string> PickerRows() const {
        std::vector<std::string> names;
        for (Engine::Transform* row :
             run->harness->Find("UIStart/KitPicker/Panel/Kits/Content").transform.Children()) {
            auto* label = row->Find("Name");
            auto* text = label ? label->gameObject->GetComponent<Engine::Text>().Get() : nullptr;
            names.push_back(text != nullptr ? text->text : "?");
        }
        return names;
    }
    // The picker's row of that name; rows are copies of one template and share its name.
    Engine::GameObject* PickerRow(const std::string& name) const {
        for (Engine::Transform* row :
             run->harness->Find("UIStart/KitPicker/Panel/Kits/Content").transform.Children()) {
            auto* label = row->Find("Name");
            auto* text = label ? label->gameObject->GetComponent<Engine::Text>().Get() : nullptr;
            if (text != nullptr && text->text == name)
                return row->gameObject;
        }
        return nullptr;
    }
    // A tap at the centre of an object, as the player gives it.
    void TapObject(Engine::GameObject& object) {
        Engine::Canvas* canvas = Engine::Canvas::RootOf(object);
        ASSERT_NE(canvas, nullptr);
        run->harness->TapAt(Engine::RectTransform::CanvasRectOf(object).center() *
                            canvas->ScaleFactor());
        run->Settle(0.3f);
    }
    void TapRow(const std::string& name) {
        Engine::GameObject* row = PickerRow(name);
        ASSERT_NE(row, nullptr) << name;
        TapObject(*row);
    }
    Engine::JsonNode Written(const std::string& dataset, const std::string& id) const {
        return WrittenRecord(Store(), Store().myPlayerData->id, dataset, id);
    }
    void Confirm() {
        ASSERT_TRUE(run->Global().IsMenuShowing("Confirm"));
        run->Global().ConfirmChoice();
        run->Settle(0.3f);
    }

    // The designer's paint surface of a garment type and the pointer on it.
    Kelm::Draw::BracPaint& Surface(const std::string& type = "Jerseys") const {
        return run->harness->Get<Kelm::Draw::BracPaint>(Designer + "Tabs/Design/Mask/Paint_" +
                                                        type);
    }
    void Colour(const Engine::Color& colour) const {
        run->harness->Get<UIColorSquare>(Designer + "Tabs/Design/ColorSquare").SetColor(colour);
        run->harness->Advance();
    }
    // A press, a drag through the points one frame each, and the release, in the surface's
    // local space.
    void Drag(const std::vector<Engine::Vector2>& points) const {
        Kelm::Draw::BracPaint& paint = Surface();
        Engine::EventSystem& events = run->harness->Events();
        events.PointerDown(paint.ScreenPoint(points.front()));
        run->harness->Advance();
        for (std::size_t i = 1; i < points.size(); ++i) {
            events.PointerMove(paint.ScreenPoint(points[i]));
            run->harness->Advance();
        }
        events.PointerUp(paint.ScreenPoint(points.back()));
        run->harness->Advance(2);
    }
    void TapSurface(const Engine::Vector2& local) const { Drag({local}); }
    // The pixel at a local point (x right, y down from the top-left corner).
    Engine::Color32 Pixel(int x, int yDown) const {
        const Engine::Texture2D& texture = *Surface().texture();
        return texture.GetPixel32(x, texture.Height() - yDown);
    }
    std::vector<Engine::Color32> Pixels() const { return Surface().texture()->Pixels(); }

    static inline std::unique_ptr<Device> device;
    static inline std::unique_ptr<GameRun> run;
    static inline std::shared_ptr<Kelm::Team> team;
};
