/*
 * Runs rider generation and repair against a real Vendor in a temporary data folder, checking both
 * the riders in memory and their files. The fixture points the file system at that folder, starts
 * the runtime and signs in player 9, whose id also names the path of the rider files. Each test
 * then takes a ready generator, changes what it needs and looks at the store.
 */
#include <gtest/gtest.h>

#include <set>

#include "ContentGenerator.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/SyncUserData.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "support/TempDir.h"

using Kelm::ContentGenerator;

namespace {

class ContentGeneratorTest : public ::testing::Test {
protected:
    ContentGeneratorTest() { Engine::FileSystem::SetDataFolder(data.Path()); }
    ~ContentGeneratorTest() override { Engine::FileSystem::SetDataFolder(std::nullopt); }

    void SetUp() override {
        auto object = runtime.CreateObject("Game");
        object->AddComponent<SyncUserData>();
        store = object->AddComponent<Vendor>().Get();
        // The step starts the added components; the player is set after it, so that nothing done
        // at startup replaces it.
        runtime.Step();
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->id = 9;
        // A fixed seed makes the name draws repeatable, so tests can expect 30 draws to hit every
        // name that can be drawn.
        runtime.Random().Seed(5);
    }

    // The fitness bounds are narrower than the defaults of 0 and 1, so a generator that ignored
    // them would fail; the ftp bounds stay at 4.5 and 6.
    ContentGenerator Generator(const std::string& firsts, const std::string& lasts) {
        ContentGenerator generator;
        generator.amount = 30;
        generator.country = "BE";
        generator.teamUUID = "team";
        generator.firstNames = firsts;
        generator.lastNames = lasts;
        generator.fitnessMin = 0.4f;
        generator.fitnessMax = 0.6f;
        return generator;
    }

    std::set<std::string> FirstNames() const {
        std::set<std::string> names;
        for (const auto& [id, rider] : store->riders) {
            names.insert(rider->firstName);
        }
        return names;
    }

    // Declared before the runtime, so it is destroyed after it and the folder outlives the store.
    TempDir data{"tavrin-contentgen"};
    Engine::Runtime runtime;
    Vendor* store = nullptr;
};

TEST_F(ContentGeneratorTest, MakesSavedRidersOfTheTeamInsideTheRanges) {
    EXPECT_EQ(Generator("Ann\nBea\nCis\n", "Vos\n").GenerateRiders(), 30);
    EXPECT_EQ(store->riders.Size(), 30u);
    store->FlushDataFiles();
    for (const auto& [id, rider] : store->riders) {
        EXPECT_TRUE(rider->created);
        EXPECT_EQ(rider->teamId, "team");
        EXPECT_EQ(rider->countryCode, "BE");
        EXPECT_EQ(rider->lastName, "Vos");
        EXPECT_GE(rider->stats.fitness, 0.4f);
        EXPECT_LE(rider->stats.fitness, 0.6f);
        EXPECT_GE(rider->stats.ftp, 4.5f);
        EXPECT_LE(rider->stats.ftp, 6.0f);
        EXPECT_GE(rider->weight, 58.0f);
        EXPECT_LE(rider->height, 1.9f);
        EXPECT_GE(rider->contractStart.Year(), 2020);
        EXPECT_LE(rider->contractStart.Year(), 2024);
        EXPECT_GE(rider->contractEnds.Year(), 2025);
        EXPECT_LE(rider->contractEnds.Year(), 2030);
        EXPECT_GE(rider->salary, 9600);  // 0.8 of the lowest market salary
        EXPECT_TRUE(
            Engine::FileSystem::IsFile(Kelm::DataManagement::GetUserDataPath(9) / "riders" / id));
    }
    // The empty line after the last break is never drawn.
    EXPECT_EQ(FirstNames(), (std::set<std::string>{"Ann", "Bea", "Cis"}));
}

// Three lines without a final break draw from index 0 and 1, so "Cis" is left out; a single line
// has only index 0.
TEST_F(ContentGeneratorTest, TheLastLineIsNeverUsedButAOneLineListWorks) {
    Generator("Ann\nBea\nCis", "Vos").GenerateRiders();
    EXPECT_EQ(FirstNames(), (std::set<std::string>{"Ann", "Bea"}));
    // Without this the first batch's names would still be in the set.
    store->riders.Clear();
    Generator("Solo", "Vos").GenerateRiders();
    EXPECT_EQ(FirstNames(), (std::set<std::string>{"Solo"}));
}

TEST_F(ContentGeneratorTest, AnUnknownCountryMakesNothing) {
    Engine::LogCapture log;
    ContentGenerator generator = Generator("Ann\n", "Vos\n");
    generator.country = "ZZ";
    EXPECT_EQ(generator.GenerateRiders(), 0);
    EXPECT_TRUE(log.Contains("Invalid country code ZZ!"));
    EXPECT_EQ(store->riders.Size(), 0u);
}

TEST_F(ContentGeneratorTest, RepairRemovesTheNamedTeamsRiders) {
    auto team = std::make_shared<Kelm::Team>();
    team->id = "team";
    team->name = "Broken Team";
    store->teams.Set("team", team);
    Generator("Ann\nBea\n", "Vos\n").GenerateRiders();
    // NewRider alone puts the keeper in the store. It is never saved, so the rider folder must end
    // up empty once the 30 files are gone.
    auto keeper = store->NewRider();
    keeper->teamId = "other";
    EXPECT_EQ(ContentGenerator::Repair("Broken Team"), 30);
    EXPECT_EQ(store->riders.Size(), 1u);
    store->FlushDataFiles();
    EXPECT_TRUE(
        Engine::FileSystem::ListFiles(Kelm::DataManagement::GetUserDataPath(9) / "riders").empty());
}

}  // namespace
