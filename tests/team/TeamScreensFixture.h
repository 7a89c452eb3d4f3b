#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIRidersMenu.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"
#include "support/UITestHarness.h"

// The three riders tables of the menu scene.
inline constexpr const char* RidersList = "UIStart/Riders";
inline constexpr const char* SearchTable = "UIStart/Roster/Panel/Riders";
inline constexpr const char* RosterTable = "UIStart/Roster/Panel/Roster";
using Names = std::vector<std::string>;

// The booted game with a signed-in profile whose career team is "Team Kestrel", a computer
// team "Alder Racing" and riders whose every sortable value differs:
//
//   rider   team          role          age  weight  type         salary  fatigue
//   Carl    Team Kestrel  Domestique    30   70      All rounder  200     0.5
//   Abel    Alder Racing  Free Rider    22   64      Climber      300     0.1
//   Bram    (none)        Road Captain  26   80      Sprinter     100     0.3
//
// stored in that order.
class TeamScreens : public ::testing::Test {
protected:
    using RiderPtr = std::shared_ptr<Kelm::Rider>;

    void SetUp() override;

    std::shared_ptr<Kelm::Team> AddTeam(const std::string& id, const std::string& name);
    RiderPtr AddRider(const std::string& id, const std::string& first, const std::string& last,
                      const std::string& teamId);
    std::shared_ptr<Kelm::Sponsor> AddSponsor(const std::string& id, const std::string& name,
                                              int budget, const std::string& country = "NL",
                                              const std::string& category = "Dairy");

    // The first names of a table's rows, top to bottom.
    std::vector<std::string> FirstNames(const UIRidersMenu& table) const;
    // The rows (and headings) under a table's list, in order.
    std::vector<Engine::GameObject*> Rows(const UIRidersMenu& table) const;
    Engine::GameObject& RowOf(const UIRidersMenu& table, const std::string& firstName) const;
    static std::string TextIn(const Engine::GameObject& row, const std::string& path);
    // The rows under the list at a path, top to bottom, and one element's text in each.
    std::vector<Engine::GameObject*> RowsUnder(const std::string& listPath) const;
    Names Column(const std::string& listPath, const std::string& element) const;
    static bool Has(const Engine::GameObject& row, const std::string& path) {
        return row.transform.Find(path) != nullptr;
    }
    static void Press(const Engine::GameObject& row, const std::string& path);
    UIRidersMenu& TableAt(const std::string& path) const { return harness.Get<UIRidersMenu>(path); }
    // Drops the career, shows `menu` from the riders table and checks that it refused: the
    // notice is up and the riders table is back.
    void ExpectRefusedWithoutCareerTeam(const std::string& menu);

    Engine::Runtime runtime;
    Engine::UITestHarness harness{runtime};
    Vendor* store = nullptr;
    GameUI* start = nullptr;
    std::shared_ptr<Kelm::Team> career, alder;
    RiderPtr carl, abel, bram;
};
