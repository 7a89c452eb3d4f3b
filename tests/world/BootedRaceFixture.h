#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BootedGame.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "WorldFixture.h"
#include "engine/UI/UI.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

// The booted game with the test maps' records, a career team of two and a rival team of two.
class BootedRaceFixture : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    World* world = nullptr;
    Vendor* store = nullptr;
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;

    void SetUp() override {
        ASSERT_TRUE(BootToStartMenu(runtime));
        world = World::Instance();
        store = Vendor::Instance();
        LoadTestMapRecords(*store);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->campaign.teamId = "career";
        StoreCareerAndRivalTeams(*store);
        for (const char* id : {"me-0001", "mate-0002", "rival-0003", "rival-0004"})
            entrants.push_back(AddStoredRider(*store, id, id[0] == 'r' ? "rival" : "career"));
    }

    void TearDown() override {
        world->QuitGame();
        EXPECT_TRUE(RunFramesUntil(
            runtime, [&] { return !world->Unloading(); }, 5000));
    }

    // The alpha of a menu's canvas group; -1 when the menu or its group is missing.
    float MenuAlpha(const char* path) {
        Engine::Handle<Engine::GameObject> menu = runtime.Find(path);
        auto group = menu ? menu->GetComponent<Engine::CanvasGroup>() : nullptr;
        return group ? group->alpha : -1.0f;
    }
};
