/*
 * Checks how a workout numbers its blocks, finds one by time and survives a JSON round trip, and
 * how a block turns its zone into watts and a name. Block start times are not set by the tests;
 * they follow from the durations of the blocks before. The two table-driven suites hold the
 * boundary cases, for block lookup and for watt rounding.
 */
#include <gtest/gtest.h>

#include "CareerFixture.h"
#include "Scripts/Content/Workout.h"

using Kelm::Workout;
using Kelm::WorkoutBlock;

namespace {

// Leaves Index and the other fields at their defaults; numbering is the work of the Workout that
// takes the block.
WorkoutBlock Block(float duration, float zone = 0) {
    WorkoutBlock block;
    block.duration = duration;
    block.zone = zone;
    return block;
}

struct AtTimeCase {
    float time;
    int index;  // -1: no block
};

class BlockAtTime : public ::testing::TestWithParam<AtTimeCase> {};

TEST_P(BlockAtTime, IsTheLastBlockStartingBeforeTheTime) {
    // The blocks start at 0, 300 and 900. The comparison is strict, so 300 still belongs to block
    // 0 and 300.5 to block 1, while 0 itself finds nothing. The end is open: 5000 lies past the
    // total of 1200 and still gives block 2.
    const Workout workout({Block(300), Block(600), Block(300)});
    const WorkoutBlock* block = workout.GetBlockAtTime(GetParam().time);
    if (GetParam().index < 0) {
        EXPECT_EQ(block, nullptr);
    } else {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->Index, GetParam().index);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlockAtTime,
                         ::testing::Values(AtTimeCase{-5, -1}, AtTimeCase{0, -1},
                                           AtTimeCase{0.5f, 0}, AtTimeCase{300, 0},
                                           AtTimeCase{300.5f, 1}, AtTimeCase{900, 1},
                                           AtTimeCase{900.5f, 2}, AtTimeCase{5000, 2}));

TEST(Workout, DurationsStartsAndNumbering) {
    Workout workout({Block(300), Block(600)});
    workout.AddBlock(Block(300));
    EXPECT_EQ(workout.Duration(), 1200.0f);
    // A block added later continues the numbering of those passed to the constructor.
    EXPECT_EQ(workout.blocks[2].Index, 2);
    EXPECT_EQ(workout.GetBlockStartTime(workout.blocks[2]), 900.0f);
    EXPECT_EQ(workout.GetBlockStartTime(workout.blocks[0]), 0.0f);
    // With no blocks even a positive time gives null, so callers must check the result.
    EXPECT_EQ(Workout().GetBlockAtTime(10), nullptr);
    const Workout none = Workout::NoWorkout();
    EXPECT_EQ(none.id, "NoWorkout");
    EXPECT_EQ(none.name, "No Workout");
    EXPECT_TRUE(none.blocks.empty());
    const WorkoutBlock fresh;
    EXPECT_EQ(fresh.cadence, 90.0f);
    EXPECT_EQ(fresh.zone, 0.0f);
}

TEST(Workout, StoredBlocksAreNumberedAndKeepOnlyTheirStoredFields) {
    Workout workout({Block(60, 4), Block(120, 2.5f)});
    // Changes two run-time fields from their defaults, so that a leak into the stored form would
    // show up after reading back.
    workout.blocks[0].started = true;
    workout.blocks[0].complianceDelta = 0.3f;
    const Engine::JsonNode node = Engine::Json::ToJson(workout);
    EXPECT_FALSE(node["blocks"][0].contains("Index"));
    EXPECT_FALSE(node["blocks"][0].contains("started"));
    Workout back;
    ASSERT_TRUE(Engine::Json::FromJson(node, back));
    // Index was not written, so reading must number the blocks again from their order.
    EXPECT_EQ(back.blocks[1].Index, 1);
    EXPECT_EQ(back.blocks[1].zone, 2.5f);
    EXPECT_FALSE(back.blocks[0].started);
}

struct WattsCase {
    float raw;
    float shown;
};

class WattsRounding : public ::testing::TestWithParam<WattsCase> {};

// The value is divided by 5, rounded and multiplied back. 252.5 is 50.5 steps and goes to 50,
// giving 250; 257.5 is 51.5 steps and goes to 52, giving 260.
TEST_P(WattsRounding, ToTheNearestFiveWithHalvesToEven) {
    EXPECT_EQ(WorkoutBlock::RoundWatts(GetParam().raw), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, WattsRounding,
                         ::testing::Values(WattsCase{249.92f, 250}, WattsCase{252.5f, 250},
                                           WattsCase{257.5f, 260}, WattsCase{247.4f, 245},
                                           WattsCase{0, 0}));

TEST(WorkoutBlock, WattsForARiderFollowTheZonesWpkg) {
    WorkoutBlock block = Block(60, 4);
    // A zone worth 3.52 W/kg for a 71 kg rider: 249.92 W, shown as 250.
    const auto zoneToWpkg = [](float) { return 3.52f; };
    EXPECT_NEAR(block.GetRawWattsFor(zoneToWpkg, 71), 249.92f, 1e-3f);
    EXPECT_EQ(block.GetWattsFor(zoneToWpkg, 71), 250.0f);
    EXPECT_FLOAT_EQ(block.GetEstimatedWatts(70, 4.5f), 280.0f);
    EXPECT_FLOAT_EQ(block.Difficulty(), 4.0f / 7.0f);
}

TEST_F(CareerFixture, BlockNamesShowTheZoneAsWritten) {
    EXPECT_EQ(Block(300, 4).Name(), Vendor::GetHashedTimeStringSmall(300) + " @ Zone 4");
    EXPECT_EQ(Block(300, 2.5f).Name(), Vendor::GetHashedTimeStringSmall(300) + " @ Zone 2.5");
    // The base name has # in place of the zone, so blocks of equal length share it whatever their
    // zone.
    EXPECT_EQ(Block(300, 2.5f).BaseName(), Vendor::GetHashedTimeStringSmall(300) + " @ #");
    auto rider = AddRider("r");
    rider->stats.ftp = 4;
    WorkoutBlock threshold = Block(60, 4);
    // The rider overload must agree exactly with the rider's own zone conversion times the weight,
    // here 70.
    EXPECT_EQ(threshold.GetRawWattsFor(*rider, 70), rider->ZoneToWPKG(4) * 70);
}

}  // namespace
