/*
 * Feeds hand-made sensor packets to the decoders and compares the results with values worked out
 * by hand. Fields of several bytes come low byte first, and in most packets leading flags decide
 * which fields follow and so where each one lies. Decoders that need a single packet run through
 * tables with Check. Speed and cadence from counters need two packets, so those parsers take a
 * RevolutionCounters that carries the earlier one, and the order of calls in such tests matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "Scripts/BracBluetooth/BluetoothMeta.h"
#include "Scripts/BracBluetooth/BracBluetoothData.h"
#include "Scripts/BracBluetooth/CyclingPowerCalculator.h"
#include "Scripts/BracBluetooth/RevolutionCounters.h"

using Kelm::Bluetooth::BluetoothMeta;
using Kelm::Bluetooth::BracBluetoothData;
using Bytes = std::vector<std::uint8_t>;

namespace {

// An empty packet stands for "no data from the sensor", and an empty expected value for "the
// decoder must give nothing".
struct Case {
    const char* name;
    std::optional<Bytes> packet;
    std::optional<double> expected;
};

// Takes decoders that return an optional int or an optional double alike, as both are compared as
// double. A case that differs in having a value at all ends the run, because reading the missing
// value would be undefined.
template <typename Parse>
void Check(const std::vector<Case>& cases, Parse parse) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = parse(c.packet);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got)
            EXPECT_NEAR(static_cast<double>(*got), *c.expected, 1e-9);
    }
}

// One sensor's saved counters, fresh for each test.
struct Counters : ::testing::Test {
    // The parsers compare a packet with this state and update it, so a first call gives no value
    // and later ones build on it.
    Kelm::Bluetooth::RevolutionCounters saved;
    std::optional<int> Cadence(const std::optional<Bytes>& packet) {
        return BracBluetoothData::ParseCSCCadenceData(packet, saved);
    }
    std::optional<double> Speed(const std::optional<Bytes>& packet) {
        // 2.07 is the wheel's circumference in metres, which turns wheel revolutions into
        // distance.
        return BracBluetoothData::ParseCSCSpeedData(packet, 2.07, saved);
    }
    std::optional<int> PowerMeterCadence(const std::optional<Bytes>& packet) {
        return BracBluetoothData::ParseCPMCadenceFrom2A63(packet, saved);
    }
};

}  // namespace

TEST(Decoding, HeartRate) {
    // Bit 0 of the flags selects an 8-bit or a 16-bit value: 0x2C, 0x01 is 0x012C, or 300. Energy
    // and RR fields come after the heart rate, so their flags (0x18) do not move it.
    Check({{"8-bit", Bytes{0x00, 0x48}, 72},
           {"16-bit", Bytes{0x01, 0x48, 0x00}, 72},
           {"16-bit flag, one byte short", Bytes{0x01, 0x48}, std::nullopt},
           {"16-bit high byte", Bytes{0x01, 0x2C, 0x01}, 300},
           {"8-bit with energy and RR", Bytes{0x18, 0x50, 0x10, 0x00, 0x00, 0x04}, 80},
           {"flags only", Bytes{0x00}, std::nullopt},
           {"missing", std::nullopt, std::nullopt}},
          BracBluetoothData::ParseHeartRateData);
}

TEST(Decoding, CyclingPowerWattsAreSigned) {
    // The power lies at offset 2 whatever the flags say, as a signed 16-bit number: 0xFFFF is -1,
    // not 65535.
    Check({{"300 W", Bytes{0x00, 0x00, 0x2C, 0x01}, 300},
           {"-1 W", Bytes{0x00, 0x00, 0xFF, 0xFF}, -1},
           {"flags ignored", Bytes{0x20, 0x00, 0xC8, 0x00, 1, 0, 0, 4}, 200},
           {"one byte short", Bytes{0x00, 0x00, 0x2C}, std::nullopt}},
          BracBluetoothData::ParsePowerMeterWattsData);
}

TEST(Decoding, IndoorBikeDataFieldsFollowTheFlags) {
    // Speed present (bit 0 clear), cadence and power: 25 km/h, 90 rpm, 200 W.
    const Bytes full{0x44, 0x00, 0xC4, 0x09, 0xB4, 0x00, 0xC8, 0x00};
    // Speed counts in 0.01 km/h and cadence in half turns per minute: 0x09C4 is 2500, so 25 km/h,
    // and 0xB4 is 180, so 90 rpm.
    EXPECT_DOUBLE_EQ(*BracBluetoothData::ParseIndoorBikeSpeedData(full), 25.0);
    EXPECT_EQ(*BracBluetoothData::ParseIndoorBikeCadenceData(full), 90);
    EXPECT_EQ(*BracBluetoothData::ParseIndoorBikeWattsData(full), 200);

    // Flags 0x7E announce each field up to the power: four of 2 bytes, the distance of 3 and the
    // resistance of 2. After the 2 flag bytes that puts the power at offset 15, where 0xFF9C is
    // -100. With bit 0 set and no other field before it, the power moves up to offset 2.
    Check({{"more data: power at offset 2", Bytes{0x41, 0x00, 0x2C, 0x01}, 300},
           {"every field before power",
            Bytes{0x7E, 0x00, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0x9C, 0xFF}, -100},
           {"power flag clear", Bytes{0x04, 0x00, 0xC4, 0x09, 0xB4, 0x00}, std::nullopt},
           {"power one byte short", Bytes{0x44, 0x00, 0xC4, 0x09, 0xB4, 0x00, 0xC8}, std::nullopt},
           {"too short", Bytes{0x40, 0x00, 0x01}, std::nullopt}},
          BracBluetoothData::ParseIndoorBikeWattsData);
    // With speed and average speed in front, the cadence lies at offset 6; without speed it lies
    // at offset 2. 0xB5 is 181 halves, 90.5, which is given as 90.
    Check({{"average speed before cadence", Bytes{0x06, 0x00, 0, 0, 0, 0, 0xB5, 0x00}, 90},
           {"odd half rpm truncates", Bytes{0x05, 0x00, 0xB5, 0x00}, 90},
           {"cadence flag clear", Bytes{0x00, 0x00, 0xC4, 0x09}, std::nullopt},
           {"one byte short", Bytes{0x04, 0x00, 0xC4, 0x09, 0xB4}, std::nullopt}},
          BracBluetoothData::ParseIndoorBikeCadenceData);
    // Bit 0 works the other way round from the other flags: when set, the speed is absent, even if
    // bytes follow.
    Check({{"more data: no speed", Bytes{0x01, 0x00, 0xC4, 0x09}, std::nullopt},
           {"too short", Bytes{0x00, 0x00, 0xC4}, std::nullopt}},
          BracBluetoothData::ParseIndoorBikeSpeedData);
}

TEST(Decoding, ResistanceRangeHasAnUnsignedStep) {
    auto range = BracBluetoothData::ParseControllableSRR(Bytes{0x00, 0x00, 0xE8, 0x03, 0x0A, 0x00});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->Min, 0);
    EXPECT_EQ(range->Max, 1000);
    EXPECT_EQ(range->Step, 10);
    // Minimum and maximum are signed, so 0xFF38 is -200, while the step 0x8000 is read without a
    // sign.
    range = BracBluetoothData::ParseControllableSRR(Bytes{0x38, 0xFF, 0xC8, 0x00, 0x00, 0x80});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->Min, -200);
    EXPECT_EQ(range->Max, 200);
    EXPECT_EQ(range->Step, 32768);  // not -32768
    // The three 16-bit fields need six bytes; with five there is no range at all rather than a
    // partial one.
    EXPECT_FALSE(BracBluetoothData::ParseControllableSRR(Bytes{0, 0, 0xE8, 0x03, 0x0A}));
}

TEST(Decoding, ResistanceCommandIsClampedToTheRange) {
    const Kelm::SupportedResistanceRange wide{-300, 1000, 10};
    struct LevelCase {
        double level;
        Kelm::SupportedResistanceRange range;
        std::array<std::uint8_t, 3> bytes;
    };
    // The level follows op code 0x04 as a signed 16-bit number, so -20 goes out as EC FF. Clamping
    // to the range comes first, then the limit of the format: 1e9 falls to 40000 and then to
    // 32767, sent as FF 7F.
    for (const LevelCase& c :
         std::vector<LevelCase>{{250, wide, {0x04, 0xFA, 0x00}},
                                {-20, wide, {0x04, 0xEC, 0xFF}},
                                {500, wide, {0x04, 0xF4, 0x01}},
                                {5000, wide, {0x04, 0xE8, 0x03}},             // above Max
                                {-20, {0, 1000, 10}, {0x04, 0x00, 0x00}},     // negative below Min
                                {NAN, {100, 255, 1}, {0x04, 0x64, 0x00}},     // not a number: Min
                                {1e9, {0, 40000, 1}, {0x04, 0xFF, 0x7F}}}) {  // beyond 16 bits
        SCOPED_TRACE(c.level);
        EXPECT_EQ(BracBluetoothData::SetTargetResistanceLevel(c.level, c.range), c.bytes);
    }
}

TEST(Decoding, ControlPointResponses) {
    // A response is 0x80, the op code it answers and a result, where 0x01 means success. Any other
    // first byte, or a missing result, gives no response, which differs from a response that
    // reports a refusal.
    const auto granted = BracBluetoothData::ParseControlPointResponse(Bytes{0x80, 0x00, 0x01});
    ASSERT_TRUE(granted);
    EXPECT_TRUE(granted->Succeeded());
    const auto refused = BracBluetoothData::ParseControlPointResponse(Bytes{0x80, 0x00, 0x05});
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->Succeeded());
    EXPECT_FALSE(BracBluetoothData::ParseControlPointResponse(Bytes{0x04, 0x10, 0x00}));
    EXPECT_FALSE(BracBluetoothData::ParseControlPointResponse(Bytes{0x80, 0x00}));
}

TEST_F(Counters, CscCadenceCountsCrankRevolutionsBetweenEvents) {
    const Bytes first{0x02, 0x0A, 0x00, 0x00, 0x04};
    const Bytes second{0x02, 0x0B, 0x00, 0x00, 0x08};
    EXPECT_FALSE(Cadence(first));
    // One revolution from 0x0400 to 0x0800, which is 1024 ticks of 1/1024 s, so 1 s and 60 rpm.
    EXPECT_EQ(Cadence(second), 60);
    // No time has passed since the saved packet, so there is nothing to divide by and no value,
    // not 0.
    EXPECT_FALSE(Cadence(second));  // same event time
}

TEST_F(Counters, CscCountersWrapAt65536) {
    // Revolutions 0xFFFF -> 0x0001 (2) and event time 0xFF00 -> 0x0300 (1024 ticks).
    EXPECT_FALSE(Cadence(Bytes{0x02, 0xFF, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(Cadence(Bytes{0x02, 0x01, 0x00, 0x00, 0x03}), 120);
}

TEST_F(Counters, CscCadenceAfterWheelDataAndLengthsMustMatch) {
    // Flags 0x03 put 6 bytes of wheel data first (4 for revolutions, 2 for time), so the crank
    // fields begin at offset 7.
    const Bytes a{0x03, 1, 0, 0, 0, 0, 0, 0x0A, 0x00, 0x00, 0x04};
    const Bytes b{0x03, 2, 0, 0, 0, 0, 4, 0x0B, 0x00, 0x00, 0x08};
    EXPECT_FALSE(Cadence(a));
    EXPECT_EQ(Cadence(b), 60);
    EXPECT_FALSE(Cadence(Bytes(b.begin(), b.end() - 1)));
    // This packet is complete but has wheel data alone, so it holds no cadence.
    EXPECT_FALSE(Cadence(Bytes{0x01, 1, 0, 0, 0, 0, 0}));
}

TEST_F(Counters, CscSpeedFromWheelRevolutions) {
    EXPECT_FALSE(Speed(Bytes{0x01, 10, 0, 0, 0, 0x00, 0x04}));
    const auto speed = Speed(Bytes{0x01, 12, 0, 0, 0, 0x00, 0x08});
    ASSERT_TRUE(speed);
    // 2 revolutions of 2.07 m in 1 s are 4.14 m/s, times 3.6 is 14.904 km/h.
    EXPECT_NEAR(*speed, 14.904, 1e-9);
    // 32-bit revolutions wrap, the event time wraps at 65536.
    saved = {};
    // Starts from fresh counters, so this packet is a baseline again and the next is 2 revolutions
    // and 1024 ticks further on.
    EXPECT_FALSE(Speed(Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
    const auto wrapped = Speed(Bytes{0x01, 1, 0, 0, 0, 0x00, 0x03});
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(*wrapped, 14.904, 1e-9);
    EXPECT_FALSE(Speed(Bytes{0x01, 1, 0, 0, 0, 0x00}));
    // Bit 0 is clear, so the bytes are not wheel data although the length would fit.
    EXPECT_FALSE(Speed(Bytes{0x02, 1, 0, 0, 0, 0x00, 0x03}));
}

TEST_F(Counters, PowerMeterCadenceFindsTheCrankFieldsByTheFlags) {
    // Flags 0x20: crank data right after the power, at offset 4.
    EXPECT_FALSE(PowerMeterCadence(Bytes{0x20, 0, 0xC8, 0, 10, 0, 0x00, 0x04}));
    // The packets in this test share one set of counters, so each result is measured from the
    // packet accepted before it: revolutions 10, 11, 13 and 14, one second apart.
    EXPECT_EQ(PowerMeterCadence(Bytes{0x20, 0, 0xC8, 0, 11, 0, 0x00, 0x08}), 60);
    // Flags 0x30: wheel data (6 bytes) first, crank data at offset 10.
    const Bytes withWheel{0x30, 0, 0xC8, 0, 1, 2, 3, 4, 5, 6, 13, 0, 0x00, 0x0C};
    EXPECT_EQ(PowerMeterCadence(withWheel), 120);
    // Balance and torque (bits 0 and 2) move it on by 3 more.
    const Bytes all{0x35, 0, 0xC8, 0, 50, 0, 0, 1, 2, 3, 4, 5, 6, 14, 0, 0x00, 0x10};
    // Power ends at offset 4, then come balance (1 byte), torque (2) and wheel data (6), so the
    // crank fields begin at offset 13.
    EXPECT_EQ(PowerMeterCadence(all), 60);
    EXPECT_FALSE(PowerMeterCadence(Bytes(all.begin(), all.end() - 1)));
    // The crank flag is clear, so the bytes after the power are not read as crank data.
    EXPECT_FALSE(PowerMeterCadence(Bytes{0x00, 0, 0xC8, 0, 14, 0, 0, 0x14}));
}

TEST_F(Counters, PowerMeterCadenceDropsImplausibleValuesAndStartsAgainFromThem) {
    EXPECT_FALSE(PowerMeterCadence(Bytes{0x20, 0, 0, 0, 0, 0, 0x00, 0x00}));
    // 23 revolutions in 6 s is 230 rpm: no value, and the packet is the new baseline.
    EXPECT_FALSE(PowerMeterCadence(Bytes{0x20, 0, 0, 0, 23, 0, 0x00, 0x18}));
    // Measured from the rejected packet: 32 - 23 is 9 revolutions in 3 s, so 180 rpm. From the
    // first packet it would be 32 in 9 s, about 213 rpm.
    EXPECT_EQ(PowerMeterCadence(Bytes{0x20, 0, 0, 0, 32, 0, 0x00, 0x24}), 180);
    // Under 0.1 s apart: no value.
    EXPECT_FALSE(PowerMeterCadence(Bytes{0x20, 0, 0, 0, 33, 0, 0x50, 0x24}));
}

namespace {

// Chooses both the packet layout and the parser that a counter case is run with.
enum class Sensor { Crank, Wheel, PowerMeter };

// The two lists run side by side: the entry in expected is what the parser gives after the packet
// at the same index, so the first is empty in the cases below.
struct CounterCase {
    const char* name;
    Sensor sensor;
    // Cumulative revolutions and event time (1/1024 s) of each packet, and what it gives.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> packets;
    std::vector<std::optional<double>> expected;
};

// Builds the smallest packet that carries the counters for the sensor. Wheel revolutions take 32
// bits, crank revolutions their low 16 bits, and the power meter's packet has a fixed power of 200
// W in front.
Bytes CounterPacket(Sensor sensor, std::uint32_t revs, std::uint16_t time) {
    const auto lo = [](unsigned v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto hi = [](unsigned v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); };
    switch (sensor) {
        case Sensor::Crank:
            return {0x02, lo(revs), hi(revs), lo(time), hi(time)};
        case Sensor::Wheel:
            return {0x01, lo(revs), hi(revs), lo(revs >> 16), hi(revs >> 16), lo(time), hi(time)};
        case Sensor::PowerMeter:
            // Leaves the switch for the return below, so the function also has a result after the
            // switch.
            break;
    }
    return {0x20, 0x00, 0xC8, 0x00, lo(revs), hi(revs), lo(time), hi(time)};
}

}  // namespace

// Four outcomes are told apart. A wrap counts on, and a stand-still gives 0. A restart or an
// impossible jump gives nothing but becomes the new baseline: after 5002 -> 1, the step 1 -> 3 in
// 1 s is 120 rpm. A small step back gives nothing and leaves the baseline alone: after 100, 99,
// 102 the result is 2 revolutions in 2 s, 60 rpm, where a baseline of 99 would give 180.
TEST(CounterRestarts, EachSensorTellsAWrapFromARestartAndAStandStill) {
    // Marks a packet that must give no value, as opposed to 0, which means that the rider or wheel
    // stands still.
    const std::optional<double> none;
    // One wheel revolution a second on a 2.07 m wheel is 7.452 km/h.
    const std::vector<CounterCase> cases{
        {"crank: forward wrap", Sensor::Crank, {{0xFFFF, 0xFF00}, {0x0001, 0x0300}}, {none, 120}},
        {"crank: restart 5000 -> 1 gives nothing, then counts from 1",
         Sensor::Crank,
         {{5000, 0x0400}, {5002, 0x0800}, {1, 0x0C00}, {3, 0x1000}},
         {none, 120, none, 120}},
        {"crank: stand-still",
         Sensor::Crank,
         {{100, 0x0400}, {100, 0x0800}, {100, 0x0800}},
         {none, 0, none}},
        {"crank: event time restarts",
         Sensor::Crank,
         {{100, 0x8000}, {102, 0x0400}, {104, 0x0800}},
         {none, none, 120}},
        {"crank: a small step back is skipped",
         Sensor::Crank,
         {{100, 0x0400}, {99, 0x0800}, {102, 0x0C00}},
         {none, none, 60}},
        {"crank: a jump no rider makes",
         Sensor::Crank,
         {{100, 0x0400}, {40000, 0x0800}, {40002, 0x0C00}},
         {none, none, 120}},
        {"wheel: stand-still, then a restart from a standstill",
         Sensor::Wheel,
         {{100000, 0x0400}, {100000, 0x0800}, {1, 0x0C00}, {3, 0x1000}},
         {none, 0, none, 14.904}},
        {"wheel: forward wrap of 32 bits",
         Sensor::Wheel,
         {{0xFFFFFFFF, 0xFF00}, {1, 0x0300}},
         {none, 14.904}},
        {"wheel: a small step back is skipped",
         Sensor::Wheel,
         {{100, 0x0400}, {99, 0x0800}, {102, 0x0C00}},
         {none, none, 7.452}},
        {"wheel: a jump no bike makes",
         Sensor::Wheel,
         {{100, 0x0400}, {5000, 0x0800}, {5002, 0x0C00}},
         {none, none, 14.904}},
        {"power meter: forward wrap",
         Sensor::PowerMeter,
         {{0xFFFF, 0xFF00}, {0x0001, 0x0300}},
         {none, 120}},
        {"power meter: restart 5000 -> 0 counts again at once",
         Sensor::PowerMeter,
         {{5000, 0x0400}, {5002, 0x0800}, {0, 0x0C00}, {2, 0x1000}},
         {none, 120, none, 120}},
        {"power meter: stand-still", Sensor::PowerMeter, {{100, 0x0400}, {100, 0x0800}}, {none, 0}},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so no case starts from the counters of the one before.
        Kelm::Bluetooth::RevolutionCounters saved;
        // The loop reads expected with the index of packets, so a table entry with uneven lists
        // has to stop here.
        ASSERT_EQ(c.packets.size(), c.expected.size());
        for (std::size_t i = 0; i < c.packets.size(); ++i) {
            SCOPED_TRACE(i);
            const Bytes packet = CounterPacket(c.sensor, c.packets[i].first, c.packets[i].second);
            std::optional<double> got;
            if (c.sensor == Sensor::Crank)
                got = BracBluetoothData::ParseCSCCadenceData(packet, saved);
            else if (c.sensor == Sensor::Wheel)
                got = BracBluetoothData::ParseCSCSpeedData(packet, 2.07, saved);
            else
                got = BracBluetoothData::ParseCPMCadenceFrom2A63(packet, saved);
            // Checked before the value is read, and it also catches a 0 where no value was due.
            ASSERT_EQ(got.has_value(), c.expected[i].has_value());
            if (got)
                EXPECT_NEAR(*got, *c.expected[i], 1e-9);
        }
    }
}

TEST(CounterRestarts, TwoSensorsKeepTheirOwnCounters) {
    // The parsers keep no counters of their own between calls; the caller passes one object per
    // sensor.
    Kelm::Bluetooth::RevolutionCounters first, second;
    EXPECT_FALSE(BracBluetoothData::ParseCSCCadenceData(Bytes{0x02, 0x88, 0x13, 0x00, 0x04},
                                                        first));  // 5000 revolutions
    // Another sensor's first packet is its own baseline, not a difference to the first one.
    EXPECT_FALSE(
        BracBluetoothData::ParseCSCCadenceData(Bytes{0x02, 0x01, 0x00, 0x00, 0x08}, second));
    // From 1 to 3 revolutions in 1 s, measured within the second sensor's own counters.
    EXPECT_EQ(BracBluetoothData::ParseCSCCadenceData(Bytes{0x02, 0x03, 0x00, 0x00, 0x0C}, second),
              120);
}

TEST(Decoding, ValuesBecomeIntsOnlyWhenTheyFit) {
    // Halves go to the even neighbour, so 2.5 becomes 2 and -3.5 becomes -4. What an int cannot
    // hold, including NaN and infinity, gives no value instead of an undefined conversion.
    EXPECT_EQ(BracBluetoothData::ToInt(2.5), 2);
    EXPECT_EQ(BracBluetoothData::ToInt(-3.5), -4);
    EXPECT_FALSE(BracBluetoothData::ToInt(1e29));
    EXPECT_FALSE(BracBluetoothData::ToInt(-1e29));
    EXPECT_FALSE(BracBluetoothData::ToInt(NAN));
    EXPECT_FALSE(BracBluetoothData::ToInt(INFINITY));
}

TEST(Decoding, MoreDataFragmentsMergeIntoOneRecord) {
    // Cadence and power first ("More Data" set), then the speed.
    const std::vector<Bytes> split{{0x45, 0x00, 0xB4, 0x00, 0xC8, 0x00}, {0x00, 0x00, 0xC4, 0x09}};
    // The merged record has its fields in the order the flags define, speed first, not in order of
    // arrival. Flags 0x45 become 0x44: bit 0 is cleared, as the speed is now present.
    const Bytes merged = BracBluetoothData::MergeIndoorBikeData(split);
    EXPECT_EQ(merged, (Bytes{0x44, 0x00, 0xC4, 0x09, 0xB4, 0x00, 0xC8, 0x00}));
    EXPECT_DOUBLE_EQ(*BracBluetoothData::ParseIndoorBikeSpeedData(merged), 25.0);
    EXPECT_EQ(BracBluetoothData::ParseIndoorBikeCadenceData(merged), 90);
    EXPECT_EQ(BracBluetoothData::ParseIndoorBikeWattsData(merged), 200);
    // Without the last fragment the record has no speed yet; a later fragment's value of the
    // same field wins; total distance (3 bytes) and heart rate (bit 9) keep their sizes.
    const std::vector<Bytes> three{{0x51, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00},
                                   {0x41, 0x02, 0xC8, 0x00, 0x8E},
                                   {0x00, 0x00, 0xC4, 0x09}};
    // The first power, 0x64 or 100, gives way to the later 0xC8 or 200. The flags combine to
    // 0x0250, for distance, power and heart rate, with bit 0 clear for the speed.
    const Bytes all = BracBluetoothData::MergeIndoorBikeData(three);
    EXPECT_EQ(all, (Bytes{0x50, 0x02, 0xC4, 0x09, 0x10, 0x00, 0x00, 0xC8, 0x00, 0x8E}));
    EXPECT_TRUE(BracBluetoothData::CheckPacket(BluetoothMeta::CHARACTERISTIC_INDOOR_BIKE_DATA, all)
                    .empty());
    // Before the last fragment bit 0 stays set, so the speed reads as absent and not as 0, while
    // the other fields can be used already.
    const Bytes partial = BracBluetoothData::MergeIndoorBikeData(std::span(three).first(2));
    EXPECT_FALSE(BracBluetoothData::ParseIndoorBikeSpeedData(partial));
    EXPECT_EQ(BracBluetoothData::ParseIndoorBikeWattsData(partial), 200);
}

TEST_F(Counters, CadenceHalvesRoundToTheEvenNeighbour) {
    // 1 revolution in 8192 ticks is 7.5 rpm, 5 in 24576 ticks 12.5 rpm.
    EXPECT_FALSE(Cadence(Bytes{0x02, 0, 0, 0, 0}));
    // 7.5 goes up to 8 and 12.5 goes down to 12. The second result is measured from the packet
    // before it, not from the first.
    EXPECT_EQ(Cadence(Bytes{0x02, 1, 0, 0x00, 0x20}), 8);
    EXPECT_EQ(Cadence(Bytes{0x02, 6, 0, 0x00, 0x80}), 12);
}

// CheckPacket returns an empty text for a good packet and a complaint otherwise. It compares the
// length with the fields the flags announce, so a cut packet is noticed even where a decoder could
// still find its own field.
TEST(Decoding, PacketChecksCatchWhatTheFlagsAnnounce) {
    using M = BluetoothMeta;
    struct PacketCase {
        // A reference, so the string named in a case has to outlive the table.
        const std::string& uuid;
        Bytes packet;
        bool ok;
    };
    // RR intervals take 2 bytes each, so the 3 bytes after the heart rate under flag 0x10 are too
    // many for one and too few for two. Power flags 0x0800 announce one more 2-byte field, which
    // is why 6 bytes pass and 5 fail. Speed and cadence data with both parts needs 11 bytes and
    // has 10 here. An empty power feature packet passes.
    for (const PacketCase& c : std::vector<PacketCase>{
             {M::CHARACTERISTIC_HEART_RATE_MEASUREMENT, {0x00, 0x48}, true},
             {M::CHARACTERISTIC_HEART_RATE_MEASUREMENT, {0x01, 0x48}, false},
             {M::CHARACTERISTIC_HEART_RATE_MEASUREMENT, {0x10, 0x48, 0x00, 0x04, 0x01}, false},
             {M::CHARACTERISTIC_HEART_RATE_MEASUREMENT, {}, false},
             {M::CHARACTERISTIC_POWER_MEASUREMENT, {0x20, 0x00, 0xC8, 0x00, 1, 0, 2, 0}, true},
             {M::CHARACTERISTIC_POWER_MEASUREMENT, {0x20, 0x00, 0xC8, 0x00, 1, 0, 2}, false},
             {M::CHARACTERISTIC_POWER_MEASUREMENT, {0x00, 0x08, 0xC8, 0x00, 1, 0}, true},
             {M::CHARACTERISTIC_POWER_MEASUREMENT, {0x00, 0x08, 0xC8, 0x00, 1}, false},
             {M::CHARACTERISTIC_INDOOR_BIKE_DATA,
              {0x44, 0x00, 0xC4, 0x09, 0xB4, 0x00, 0xC8, 0x00},
              true},
             {M::CHARACTERISTIC_INDOOR_BIKE_DATA,
              {0x44, 0x00, 0xC4, 0x09, 0xB4, 0x00, 0xC8},
              false},
             {M::CHARACTERISTIC_INDOOR_BIKE_DATA, {0x01, 0x02, 0x50}, true},  // heart rate only
             {M::CHARACTERISTIC_INDOOR_BIKE_DATA, {0x01}, false},
             {M::CHARACTERISTIC_CYCLING_SPEED_CADENCE, {0x03, 1, 0, 0, 0, 0, 0, 1, 0, 0}, false},
             {M::CHARACTERISTIC_SUPPORTED_RESISTANCE_LEVEL_RANGE, {0, 0, 1, 0, 1}, false},
             {M::CHARACTERISTIC_POWER_FEATURE, {}, true}}) {
        SCOPED_TRACE(c.uuid + " " + std::to_string(c.packet.size()));
        EXPECT_EQ(BracBluetoothData::CheckPacket(c.uuid, c.packet).empty(), c.ok);
    }
}

TEST(Decoding, PowerPerKilogramFromSpeed) {
    using Kelm::Bluetooth::CyclingPowerCalculator;
    const double wpk = CyclingPowerCalculator::CalculateWattsPerKg(20, 0, 80, 0.3, 0.005, 0);
    // The result is per kilogram, so multiplying by the 80 kg passed in gives the rider's watts:
    // 2.081 * 80 is about 166.5.
    EXPECT_NEAR(wpk, 2.081, 0.001);
    EXPECT_NEAR(wpk * 80, 166.5, 0.1);
    // A tailwind faster than the rider gives the air term back.
    EXPECT_LT(CyclingPowerCalculator::CalculateWattsPerKg(5, -30, 80, 0.3, 0.005, 0), 0.0);
    // The two calls differ just in the last argument, so the comparison shows that raising it from
    // 0 to 5 costs more power at the same speed.
    EXPECT_GT(CyclingPowerCalculator::CalculateWattsPerKg(10, 0, 80, 0.3, 0.005, 5),
              CyclingPowerCalculator::CalculateWattsPerKg(10, 0, 80, 0.3, 0.005, 0));
}
