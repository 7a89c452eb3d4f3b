/*
 * Checks how the content records turn into JSON and back, and how the small Vendor helpers treat
 * enums, lists and null properties. Most record tests fill a record, write it with Json::ToJson to
 * look at its keys, then send it through RoundTrip and compare what returns. The local types Dated
 * and Settings give a test exactly the fields it needs. The tests share no objects, but FixedZone
 * changes the time zone of the whole process for as long as it lives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>

#include "Scripts/Content/Activity.h"
#include "Scripts/Content/Gender.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/TailorKit.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/TeamRole.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/Png.h"

using namespace Kelm;
using Engine::Json;
using Engine::JsonNode;

namespace {

// Reads the text into a default-constructed T, so a key that was not written shows up as its
// default and not as the old value. A failed read is recorded but does not stop the test; whatever
// back holds is still returned.
template <typename T>
T RoundTrip(const T& record) {
    T back{};
    EXPECT_TRUE(Json::FromText(Json::ToText(record), back).Ok());
    return back;
}

}  // namespace

TEST(DataItem, NewItemIsCreatedAndEmpty) {
    DataItem item;
    EXPECT_TRUE(item.created);
    EXPECT_FALSE(item.readOnly);
    EXPECT_FALSE(item.disabled);
    EXPECT_TRUE(item.props.empty());
    // Get gives a JSON null for a missing key, and GetAs turns that into the default of the asked
    // type, so a caller need not test for the key first.
    EXPECT_TRUE(item.Get("never").is_null());
    EXPECT_EQ(item.GetAs<int>("never"), 0);
    EXPECT_EQ(item.GetAs<std::string>("never"), "");
}

TEST(DataItem, PropsKeepWholeNumbersAndFractionsApartThroughJson) {
    Rider rider;
    rider.Set("five", 5);
    rider.Set("half", 0.5);
    rider.Set("tenth", 0.1f);
    // 2^40 is 1099511627776, far above the 32-bit limit of 2147483647, so it shows that whole
    // numbers keep 64 bits on their way through the text.
    rider.Set("big", std::int64_t{1} << 40);
    rider.Set("flag", true);
    rider.Set("name", std::string("x"));
    const Rider back = RoundTrip(rider);
    // The node kinds are checked directly because GetAs converts between them and would hide a
    // change: five also reads as the double 5.0 further down.
    EXPECT_TRUE(back.Get("five").is_number_integer());
    EXPECT_TRUE(back.Get("half").is_number_float());
    EXPECT_EQ(back.GetAs<int>("five"), 5);
    EXPECT_EQ(back.GetAs<float>("half"), 0.5f);
    EXPECT_EQ(back.GetAs<float>("tenth"), 0.1f);
    EXPECT_EQ(back.GetAs<std::int64_t>("big"), std::int64_t{1} << 40);
    EXPECT_EQ(back.GetAs<double>("five"), 5.0);
    EXPECT_TRUE(back.GetAs<bool>("flag"));
    EXPECT_EQ(back.GetAs<std::string>("name"), "x");
    // Widening 0.1f to a double gives about 0.10000000149, so the short text shows that the
    // float's own digits are written and not those of the widened value.
    EXPECT_EQ(Json::Dump(rider.props.at("tenth")), "0.1");
}

TEST(DataItem, GetAsConvertsTextNumbersAndBooleans) {
    DataItem item;
    item.Set("text", std::string("42"));
    item.Set("fraction", std::string("2.5"));
    item.Set("yes", std::string("True"));
    item.Set("real", 2.5);
    item.Set("one", 1);
    EXPECT_EQ(item.GetAs<int>("text"), 42);
    EXPECT_EQ(item.GetAs<double>("fraction"), 2.5);
    EXPECT_TRUE(item.GetAs<bool>("yes"));
    EXPECT_EQ(item.GetAs<int>("real"), 2);  // halves go to even
    EXPECT_TRUE(item.GetAs<bool>("one"));
    EXPECT_EQ(item.GetAs<std::string>("one"), "1");
    item.Remove("one");
    EXPECT_TRUE(item.Get("one").is_null());
}

TEST(DataItem, GetAsFailsWithTheConversionMessage) {
    struct Case {
        JsonNode value;
        std::string message;
    };
    // Each case fails for its own reason: text that is no number, a whole number beyond the Int32
    // range, and a node that is not a single value. The message names the kind of the stored node,
    // so 2^40 is reported as Int64.
    const std::vector<Case> cases = {
        {"abc", "Unable to convert property 'k' from type String to Int32."},
        {std::int64_t{1} << 40, "Unable to convert property 'k' from type Int64 to Int32."},
        {JsonNode::array({1}), "Unable to convert property 'k' from type JArray to Int32."},
    };
    for (const Case& c : cases) {
        DataItem item;
        // Put into props directly, so the node under test is exactly the case's value and has not
        // been through Set.
        item.props["k"] = c.value;
        try {
            (void)item.GetAs<int>("k");
            ADD_FAILURE() << "no error for " << c.value.dump();
        } catch (const InvalidConversionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            bool nested = false;
            try {
                // This throws only if the caught error carries an inner one, so reaching the catch
                // block is the proof. Without an inner cause it simply returns and nested stays
                // false.
                std::rethrow_if_nested(e);
            } catch (const std::exception&) {
                nested = true;
            }
            EXPECT_TRUE(nested) << "the conversion failure is the inner cause";
        }
    }
}

TEST(RecordJson, IdAndCreatedAreNotWrittenExceptTheKitItemId) {
    Rider rider;
    rider.id = "3f2c";
    rider.created = false;
    rider.teamId = "team-1";
    const JsonNode node = Json::ToJson(rider);
    EXPECT_FALSE(node.contains("id"));
    EXPECT_FALSE(node.contains("created"));
    EXPECT_EQ(node["teamId"], "team-1");
    EXPECT_TRUE(node.contains("readOnly"));
    EXPECT_TRUE(node.contains("disabled"));
    EXPECT_TRUE(node["props"].is_object());

    // A kit item is the exception: its id is part of the JSON and survives the round trip, where a
    // rider's would come back as the default.
    KitItem item;
    item.id = "KitBikes_1";
    const JsonNode kit = Json::ToJson(item);
    EXPECT_EQ(kit["id"], "KitBikes_1");
    EXPECT_EQ(RoundTrip(item).id, "KitBikes_1");

    PlayerData player;
    player.id = 1234;
    player.auth = "secret";
    // The account id has to be in the JSON because loading a profile compares it with the number
    // of its folder. The auth value must stay out.
    const JsonNode profile = Json::ToJson(player);
    EXPECT_EQ(profile["id"], 1234);
    EXPECT_FALSE(profile.contains("auth"));
}

// Every stored record with a text id: neither the id nor the created flag travels in its
// JSON, and a clone still keeps both.
template <typename T>
class TextIdRecord : public ::testing::Test {};
using TextIdRecords = ::testing::Types<Activity, Map, Race, RaceResult, Rider, Route, Sponsor,
                                       Staff, Team, Tuner, Workout>;
// Runs the typed test below once for each type in the list, so another record type is covered by
// adding it there.
TYPED_TEST_SUITE(TextIdRecord, TextIdRecords);

TYPED_TEST(TextIdRecord, WritesNeitherIdNorCreatedAndClonesKeepBoth) {
    TypeParam record;
    record.id = "0b9d3c2a-1111-4222-8333-444455556666";
    // Both flags are set against their defaults, created being true and readOnly false in a new
    // item, so a value that was carried over can be told from one that was lost.
    record.created = false;
    record.readOnly = true;
    const JsonNode node = Json::ToJson(record);
    EXPECT_FALSE(node.contains("id"));
    EXPECT_FALSE(node.contains("created"));
    EXPECT_EQ(node["readOnly"], true);
    const TypeParam back = RoundTrip(record);
    EXPECT_TRUE(back.created) << "every record read from JSON is created";
    EXPECT_TRUE(back.readOnly);
    // The JSON holds neither id nor created, so a clone made from it alone would lose both;
    // CloneRecord has to bring them over as well.
    const TypeParam clone = CloneRecord(record);
    EXPECT_EQ(clone.id, record.id);
    EXPECT_FALSE(clone.created);
}

TEST(RecordJson, EnumsAreWrittenAsIntegers) {
    Rider rider;
    rider.role = TeamRole::FreeRider;
    // The number behind the enumerator is what gets stored, so giving an enumerator another number
    // would change the meaning of JSON written earlier.
    EXPECT_EQ(Json::ToJson(rider)["role"], 2);
    Race race;
    race.type = RaceTypes::StageRace;
    race.stages.resize(2);
    const JsonNode node = Json::ToJson(race);
    EXPECT_EQ(node["type"], 2);
    EXPECT_EQ(node["stages"].size(), 2u);
    EXPECT_EQ(RoundTrip(race).type, RaceTypes::StageRace);
}

TEST(RecordJson, ReadingIgnoresUnknownKeysAndKeepsDefaults) {
    Rider rider;
    // The text names neither role nor created, so both must keep what the constructor gave them,
    // and the unknown key must not make the read fail.
    ASSERT_TRUE(Json::FromText(R"({"unknown": 1, "stats": {"fitness": 0.25}})", rider).Ok());
    EXPECT_EQ(rider.stats.fitness, 0.25f);
    EXPECT_EQ(rider.role, TeamRole::Domestique);
    EXPECT_TRUE(rider.created);
}

namespace {

// A small record with one date, so the date tests do not depend on a content type that happens to
// hold one. Base<DataItem> brings in the description of the inherited fields before the new one is
// added.
struct Dated : DataItem {
    Engine::DateTime when;
    static void Describe(Engine::JsonFields<Dated>& f) {
        f.Base<DataItem>();
        f.Add("when", &Dated::when);
    }
};

}  // namespace

TEST(RecordJson, DatesAreIsoTextWithTheirKind) {
    struct Case {
        Engine::DateTime value;
        std::string text;
    };
    // The end of the text carries the kind: Z for Utc, nothing for Unspecified. A tick is 100 ns,
    // so 1234500 ticks are 0.12345 s, written without trailing zeros.
    const std::vector<Case> cases = {
        {Engine::DateTime(2025, 3, 21, 10, 20, 30, Engine::DateTimeKind::Utc),
         "2025-03-21T10:20:30Z"},
        {Engine::DateTime(2025, 3, 21, Engine::DateTimeKind::Unspecified), "2025-03-21T00:00:00"},
        {Engine::DateTime(2025, 3, 21, 0, 0, 0, Engine::DateTimeKind::Utc).AddTicks(1234500),
         "2025-03-21T00:00:00.12345Z"},
    };
    for (const Case& c : cases) {
        Dated record;
        record.when = c.value;
        EXPECT_EQ(Json::ToJson(record)["when"], c.text);
        const Dated back = RoundTrip(record);
        EXPECT_EQ(back.when, c.value);
        // The kind is compared on its own, so the test does not rest on whether equality of two
        // dates looks at it.
        EXPECT_EQ(back.when.Kind(), c.value.Kind());
    }
}

namespace {

// Runs with the process's zone set to a fixed offset, restoring the old zone after.
class FixedZone {
public:
    // The old value is copied before setenv runs, because getenv returns a pointer into the
    // environment that the change may invalidate. If TZ was not set, saved stays empty. tzset
    // makes the C library take up the new zone.
    explicit FixedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            saved = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    // Without a saved value the variable is removed, since an empty TZ is not the same as none.
    ~FixedZone() {
        if (saved) {
            setenv("TZ", saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved;
};

}  // namespace

TEST(RecordJson, LocalDatesCarryTheirOffset) {
    const FixedZone zone("UTC-2");  // POSIX sign: two hours east of UTC
    Dated record;
    // The constructor gets no offset, so the +02:00 must come from the zone set above. The text is
    // read back while that zone still holds, which gives the same clock time again.
    record.when = Engine::DateTime(2025, 3, 21, 10, 20, 30, Engine::DateTimeKind::Local);
    EXPECT_EQ(Json::ToJson(record)["when"], "2025-03-21T10:20:30+02:00");
    const Dated back = RoundTrip(record);
    EXPECT_EQ(back.when, record.when);
    EXPECT_EQ(back.when.Kind(), Engine::DateTimeKind::Local);
}

TEST(RecordJson, CloneKeepsIdAndCreatedAndIsIndependent) {
    Rider rider;
    rider.id = "r-1";
    rider.created = false;
    rider.teamId = "t";
    rider.Set("n", 1);
    Rider clone = CloneRecord(rider);
    EXPECT_EQ(clone.id, "r-1");
    EXPECT_FALSE(clone.created);
    EXPECT_EQ(clone.teamId, "t");
    EXPECT_EQ(clone.GetAs<int>("n"), 1);
    // Changing the clone in a plain field and in props shows that it shares neither with its
    // source.
    clone.teamId = "other";
    clone.Set("n", 2);
    EXPECT_EQ(rider.teamId, "t");
    EXPECT_EQ(rider.GetAs<int>("n"), 1);
}

TEST(VendorUtilities, ParseEnumIgnoresCase) {
    EXPECT_EQ(Vendor::ParseEnum<Gender>("female"), Gender::Female);
    EXPECT_EQ(Vendor::ParseEnum<TeamRole>("ROADCAPTAIN"), TeamRole::RoadCaptain);
    // Text that names no enumerator throws; it does not fall back to a default value.
    EXPECT_THROW(Vendor::ParseEnum<Gender>("Other"), std::invalid_argument);
}

TEST(VendorUtilities, ShiftReturnsTheFirstAndKeepsTheRestInOrder) {
    std::vector<std::string> items = {"a", "b", "c"};
    // Shift removes the element it returns, so the caller's list gets shorter. An empty list has
    // nothing to return and throws.
    EXPECT_EQ(Vendor::Shift(items), "a");
    EXPECT_EQ(items, (std::vector<std::string>{"b", "c"}));
    std::vector<int> empty;
    EXPECT_THROW(Vendor::Shift(empty), std::out_of_range);
}

TEST(VendorUtilities, ShuffleReachesEveryPermutation) {
    std::vector<int> one = {7};
    Vendor::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
    std::set<std::vector<int>> seen;
    // Three elements have 3! = 6 orders, and the loop ends early once all are seen. With a fair
    // shuffle a given order is still missing after 600 tries with a chance of (5/6)^600, below
    // 10^-47, so a failure points to the shuffle and not to luck.
    for (int i = 0; i < 600 && seen.size() < 6; ++i) {
        std::vector<int> three = {1, 2, 3};
        Vendor::Shuffle(three);
        // Sorting a copy shows that no element was lost or doubled, while three keeps the shuffled
        // order for the set.
        std::vector<int> sorted = three;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{1, 2, 3}));
        seen.insert(three);
    }
    EXPECT_EQ(seen.size(), 6u);
}

namespace {

struct Settings {
    std::optional<std::string> title;
    std::optional<int> count;
    std::optional<int> field;  // a plain field: not a listed property

    // Each property is a getter that returns an optional and a setter that takes a plain value. An
    // empty optional is the null that CopyValues skips, so the setters need no case for it.
    static void Properties(PropertyList<Settings>& p) {
        p.Add<std::string>([](const Settings& s) { return s.title; },
                           [](Settings& s, std::string v) { s.title = std::move(v); });
        p.Add<int>([](const Settings& s) { return s.count; },
                   [](Settings& s, int v) { s.count = v; });
    }
};

}  // namespace

TEST(VendorUtilities, CopyValuesSkipsNullProperties) {
    Settings target{"old", 1, 5};
    Settings source{std::nullopt, 9, 7};
    // Copying {null, 9, 7} onto {"old", 1, 5} gives {"old", 9, 5}: the null title is skipped, and
    // field is not listed in Properties.
    Vendor::CopyValues(target, source);
    EXPECT_EQ(target.title, "old");
    EXPECT_EQ(target.count, 9);
    EXPECT_EQ(target.field, 5);
}

TEST(RecordJson, NumbersOutsideWhatTheGameUsesAreBroughtIntoRange) {
    Engine::LogCapture log;
    Team team;
    ASSERT_TRUE(Json::FromText(R"({"sameNationChance":3})", team));
    EXPECT_EQ(team.sameNationChance, 1.0f);

    KitItem item;
    // NaN comes as text because JSON has no number for it, and it becomes 0, as does the negative
    // weight. The read itself still succeeds: a value out of range is corrected, not refused.
    ASSERT_TRUE(Json::FromText(R"({"aero":"NaN","weightKg":-1})", item));
    EXPECT_EQ(item.aero, 0.0f);
    EXPECT_EQ(item.weightKg, 0.0f);
    ASSERT_TRUE(Json::FromText(R"({"aero":0.45,"weightKg":7.8})", item));
    EXPECT_EQ(item.aero, 0.45f) << "values in range are kept as they are";
    EXPECT_EQ(item.weightKg, 7.8f);

    Route route;
    // Infinity is not cut to some upper limit but replaced by 0, just like NaN.
    ASSERT_TRUE(Json::FromText(R"({"length":"Infinity","elevation":-40})", route));
    EXPECT_EQ(route.length, 0.0f);
    EXPECT_EQ(route.elevation, 0.0f);

    TailorKit kit;
    ASSERT_TRUE(Json::FromText(R"({"width":2000000000,"height":0})", kit));
    EXPECT_EQ(kit.width, Engine::Png::DefaultMaxDimension);
    EXPECT_EQ(kit.height, 1);
    // One warning for each corrected value: 1 for the team, 2 for the kit item, 2 for the route
    // and 2 for the tailor kit. The values in range, 0.45 and 7.8, add none.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "is outside"), 7);
}
