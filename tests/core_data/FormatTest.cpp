/*
 * Checks the functions that turn numbers, dates, enums and names into text, mostly as tables of
 * actual and expected strings that Check walks through. The Vendor calls are static and need no
 * set-up, except that automatic units look for a World in the running Runtime. The lookups use the
 * StoreTest fixture and fill the store's tables by hand. The last tests cover DateFormat, first by
 * direct calls and then as a component that reacts when its input field loses focus.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Scripts/Core/DateFormat.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/World.h"
#include "core_data/StoreFixture.h"

using namespace Kelm;
using Engine::DateTime;
using Engine::DateTimeKind;

namespace {

const std::string S = "\"";  // the second mark

struct TextCase {
    std::string actual;
    std::string expected;
};

// Uses EXPECT, so one wrong row doesn't hide the rest. Rows have no names; the number in the
// message counts from 0 in the table of the calling test.
void Check(const std::vector<TextCase>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    }
}

}  // namespace

TEST(Format, DistancesAndSpeeds) {
    // Small units are cut, not rounded: 999.9 m stays "999 m", and 160 m is 524.9 ft but shows
    // 524. Feet give way to miles at a tenth of a mile, about 160.93 m, hence the rows at 160.9
    // and 161. Miles are rounded to one decimal, as 3218 m is 1.9996 mi and shows "2.0 mi". The
    // granular form stays in metres or feet: 1500.7 m gives "1500 m".
    Check({
        {Vendor::GetDistanceString(999.9f, Unit::Metric), "999 m"},
        {Vendor::GetDistanceString(1000, Unit::Metric), "1.0 km"},
        {Vendor::GetDistanceString(1234, Unit::Metric), "1.2 km"},
        {Vendor::GetDistanceString(160, Unit::Imperial), "524 ft"},
        {Vendor::GetDistanceString(160.9f, Unit::Imperial), "527 ft"},
        {Vendor::GetDistanceString(161, Unit::Imperial), "0.1 mi"},
        {Vendor::GetDistanceString(3218, Unit::Imperial), "2.0 mi"},
        {Vendor::GetDistanceStringGranular(100, Unit::Imperial), "328 ft"},
        {Vendor::GetDistanceStringGranular(1500.7f, Unit::Metric), "1500 m"},
        {Vendor::GetSpeedString(36.9f, Unit::Metric), "36 km/h"},
        {Vendor::GetSpeedString(36.9f, Unit::Imperial), "22 mph"},
        {Vendor::GetWeightString(0.2f), "200g"},
        {Vendor::GetWeightString(0.9999f), "999g"},
        {Vendor::GetWeightString(1), "1.00kg"},
        {Vendor::GetWeightString(7.5f), "7.50kg"},
    });
}

TEST(Format, AutoUnitsFollowTheWorld) {
    Engine::Runtime runtime;
    EXPECT_EQ(Vendor::GetSpeedString(36.9f), "36 km/h");  // no world: metric
    auto object = runtime.CreateObject("World");
    auto world = object->AddComponent<World>();
    // From here calls without a unit follow the world's mode. A unit passed by the caller still
    // wins, as the last line of the test shows.
    world->UnitMode = Unit::Imperial;
    EXPECT_EQ(Vendor::GetSpeedString(36.9f), "22 mph");
    EXPECT_EQ(Vendor::GetDistanceString(3218), "2.0 mi");
    EXPECT_EQ(Vendor::GetSpeedString(36.9f, Unit::Metric), "36 km/h");
}

TEST(Format, TimesInBothNotations) {
    // 3723.456 s is 1 h, 2 min, 3 s and 45 whole hundredths. Hours don't roll over into days, so
    // 360000 s reads "100:00:00". The small forms drop leading units that are zero, while the
    // plain hashed form keeps "0h". The natural form names the largest unit alone: 90000 s is 25
    // hours and reads "1 day". Its plural goes by the count, so 0 takes "seconds" and -1 takes
    // "minute".
    Check({
        {Vendor::GetTimeString(3723.456f), "01:02:03"},
        {Vendor::GetTimeString(360000), "100:00:00"},
        {Vendor::GetTimeString(5), "00:00:05"},
        {Vendor::GetHashedTimeString(3723.456f), "1h02'03" + S},
        {Vendor::GetHashedTimeString(65), "0h01'05" + S},
        {Vendor::GetHashedTimeStringSmall(3723.456f), "1h02'03" + S},
        {Vendor::GetHashedTimeStringSmall(3723.456f, true), "1h02'03" + S + "45"},
        {Vendor::GetHashedTimeStringSmall(59.5f), "59" + S},
        {Vendor::GetHashedTimeStringSmall(5.07f, true), "5" + S + "07"},
        {Vendor::GetHashedTimeStringSmall(5.999f, true), "5" + S + "99"},
        {Vendor::GetHashedTimeStringSmall(-75), "-1'15" + S},
        {Vendor::GetHashedTimeStringSmall(605, true), "10'05" + S + "00"},
        {Vendor::GetHashedTimeStringSmallSpaces(3723.456f), "1h 02' 03" + S},
        {Vendor::GetHashedTimeStringSmallSpaces(75), "1'15" + S},
        {Vendor::GetHashedTimeStringSmallSpaces(9), "9" + S},
        {Vendor::GetNaturalTimeString(90000), "1 day"},
        {Vendor::GetNaturalTimeString(7200), "2 hours"},
        {Vendor::GetNaturalTimeString(60), "1 minute"},
        {Vendor::GetNaturalTimeString(0), "0 seconds"},
        {Vendor::GetNaturalTimeString(-60), "-1 minute"},
        {Vendor::GetNaturalTimeString(1), "1 second"},
    });
}

TEST(Format, TimesAtTheEdgesOfAMinuteAndAnHourAreCut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Rounding would turn 59.9996 s into 60 seconds, a value no clock shows, so times are cut
    // towards zero, negative ones too. Hundredths need more care: 0.29f is stored slightly below
    // 0.29, and an exact cut of a hundred times that would give 28 where 29 is expected. NaN,
    // infinities and huge values such as 1e20 give "-", as they have no sensible count of hours,
    // while 3.6e8 s still prints as 100000 hours.
    Check({
        {Vendor::GetHashedTimeStringSmall(59.9996f), "59" + S},
        {Vendor::GetHashedTimeStringSmall(59.9996f, true), "59" + S + "99"},
        {Vendor::GetTimeString(59.9996f), "00:00:59"},
        {Vendor::GetHashedTimeStringSmallSpaces(59.9996f), "59" + S},
        {Vendor::GetHashedTimeStringSmall(60.0f), "1'00" + S},
        {Vendor::GetHashedTimeStringSmall(3599.9998f), "59'59" + S},
        {Vendor::GetHashedTimeString(3599.9998f), "0h59'59" + S},
        {Vendor::GetNaturalTimeString(3599.9998f), "59 minutes"},
        {Vendor::GetHashedTimeStringSmall(3600.0f), "1h00'00" + S},
        {Vendor::GetHashedTimeStringSmall(5.9996f, true), "5" + S + "99"},
        {Vendor::GetHashedTimeStringSmall(-59.9996f, true), "-59" + S + "99"},
        {Vendor::GetHashedTimeStringSmall(0.29f, true), "0" + S + "29"},
        {Vendor::GetHashedTimeStringSmall(1000.29f, true), "16'40" + S + "29"},
        {Vendor::GetHashedTimeStringSmall(0.5f, true), "0" + S + "50"},
        {Vendor::GetTimeString(nan), "-"},
        {Vendor::GetTimeString(inf), "-"},
        {Vendor::GetHashedTimeString(-inf), "-"},
        {Vendor::GetHashedTimeStringSmall(1e30f, true), "-"},
        {Vendor::GetHashedTimeStringSmallSpaces(-1e20f), "-"},
        {Vendor::GetNaturalTimeString(nan), "-"},
        {Vendor::GetTimeString(3.6e8f), "100000:00:00"},
    });
}

TEST(Format, OrdinalsBytesAndTruncation) {
    // The last digit picks the ending, except that 11 to 13 take "th", also after a hundred as in
    // 111. Zero and negative numbers get no ending.
    const std::vector<std::pair<int, std::string>> ordinals = {
        {1, "1st"},     {2, "2nd"},     {3, "3rd"},   {4, "4th"},   {11, "11th"},   {12, "12th"},
        {13, "13th"},   {21, "21st"},   {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"},
        {112, "112th"}, {113, "113th"}, {0, "0"},     {-3, "-3"}};
    for (const auto& [number, text] : ordinals) {
        EXPECT_EQ(Vendor::AddOrdinal(number), text);
    }
    // The unit is chosen from the byte count before rounding. 1048575 is one byte short of a
    // megabyte, so it stays in KB and its 1023.999 rounds to "1024.00 KB". The two-decimal form
    // cuts towards zero instead, so -1.999 gives "-1.99" and not "-2.00".
    Check({
        {Vendor::FormatBytes(1023), "1023 B"},
        {Vendor::FormatBytes(1024), "1.00 KB"},
        {Vendor::FormatBytes(1536), "1.50 KB"},
        {Vendor::FormatBytes(1048575), "1024.00 KB"},
        {Vendor::FormatBytes(1048576), "1.00 MB"},
        {Vendor::FormatBytes(1073741824), "1.00 GB"},
        {Vendor::ToTruncStringTwoDecimals(1.999), "1.99"},
        {Vendor::ToTruncStringTwoDecimals(-1.999), "-1.99"},
        {Vendor::ToTruncStringTwoDecimals(2.0), "2.00"},
        {Vendor::ToTruncStringTwoDecimals(1.999f), "1.99"},
    });
}

TEST(Format, Dates) {
    EXPECT_EQ(Vendor::FormatDateWithOrdinal(DateTime(2025, 3, 21)), "21st March 2025");
    EXPECT_EQ(Vendor::FormatDateWithOrdinal(DateTime(2024, 12, 2)), "2nd December 2024");
    const DateTime leap(2024, 2, 29, 10, 30, 0, DateTimeKind::Utc);
    // 2025 has no 29 February, so the day drops to the 28th while the time and the kind are kept.
    EXPECT_EQ(Vendor::SetYear(leap, 2025), DateTime(2025, 2, 28, 10, 30, 0, DateTimeKind::Utc));
    EXPECT_EQ(Vendor::SetYear(leap, 2025).Kind(), DateTimeKind::Utc);
    const DateTime june(2024, 6, 15, 8, 1, 2, 345, DateTimeKind::Local);
    EXPECT_EQ(Vendor::SetYear(june, 2030),
              DateTime(2030, 6, 15, 8, 1, 2, 345, DateTimeKind::Local));

    // 86400.5 s is one day and half a second after the start of 1970, so the fraction must survive
    // as 500 milliseconds.
    const DateTime utc = Vendor::UnixTimeStampToDateTime(86400.5);
    EXPECT_EQ(utc, DateTime(1970, 1, 2, 0, 0, 0, 500, DateTimeKind::Utc));
    EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
    const DateTime local = Vendor::UnixTimeStampToDateTime(86400, true);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    // Taking the offset off the local time leads back to the UTC date. The date on the right is
    // built without a kind, so this compares the clock values, and the kind has its own check
    // above.
    EXPECT_EQ(local - DateTime::CurrentUtcOffset(), DateTime(1970, 1, 2));

    const DateTime start(2025, 1, 1, DateTimeKind::Utc);
    const DateTime end(2025, 2, 1, DateTimeKind::Utc);
    // The draw is random, so several are taken and just the range is checked. Both ends are
    // allowed.
    for (int i = 0; i < 20; ++i) {
        const DateTime drawn = Vendor::RandomDate(start, end);
        EXPECT_GE(drawn, start);
        EXPECT_LE(drawn, end);
        EXPECT_EQ(drawn.Kind(), DateTimeKind::Utc);
    }
    try {
        Vendor::RandomDate(end, start);
        // Reached when nothing was thrown. The try block is used in place of EXPECT_THROW because
        // the message is compared too.
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "The start date must be earlier than the end date.");
    }
    // Equal dates are refused as well: the start has to be strictly earlier.
    EXPECT_THROW(Vendor::RandomDate(start, start), std::invalid_argument);
}

TEST(Format, LabelsAndOutOfRangeValues) {
    // These helpers take plain ints and cast them, so the tables can also pass values outside the
    // enums, such as 3 for a ranking or -1 for a role.
    auto ranking = [](int v) { return Vendor::GetRankingName(static_cast<TeamRanking>(v)); };
    auto role = [](int v) { return Vendor::GetTeamRoleName(static_cast<TeamRole>(v)); };
    auto kind = [](int v) {
        return Vendor::GetRiderDisciplineTypeName(static_cast<RiderDisciplineType>(v));
    };
    auto type = [](int v) { return Vendor::GetRaceTypeName(static_cast<RaceTypes>(v)); };
    auto format = [](int v) { return Vendor::GetRaceFormatName(static_cast<RaceFormat>(v)); };
    auto shortFormat = [](int v) {
        return Vendor::GetRaceFormatNameShort(static_cast<RaceFormat>(v));
    };
    // The event type comes first and the race format second; the label depends on the pair.
    auto online = [](int t, int f) {
        return Vendor::GetOnlineEventTypeName(static_cast<OnlineEventType>(t),
                                              static_cast<RaceFormat>(f));
    };
    // Each group ends with values that have no label, which give "Unknown" or "-" depending on the
    // function. For online events the pair has to match: format 2 is known with type 0 but not
    // with type 1. Kinds are compared with case, so "Disc" fails where "disc" works. A health
    // value on a limit belongs to the better label: 0.1 is already "Poor" and 0.25 already "OK".
    Check({
        {ranking(0), "Unranked"},
        {ranking(1), "Pro Team"},
        {ranking(2), "World Tour"},
        {ranking(3), "Unknown"},
        {role(0), "Road Captain"},
        {role(1), "Domestique"},
        {role(2), "Free Rider"},
        {role(-1), "Unknown"},
        {kind(0), "All rounder"},
        {kind(2), "Time triallist"},
        {kind(5), "Sprinter"},
        {kind(6), "Unknown"},
        {type(0), "Stage"},
        {type(1), "One Day Race"},
        {type(2), "Stage Race"},
        {type(3), "-"},
        {format(0), "Road Race"},
        {format(1), "Individual Time Trial"},
        {format(2), "Team Time Trial"},
        {format(7), "-"},
        {shortFormat(0), "Road"},
        {shortFormat(1), "ITT"},
        {shortFormat(2), "TTT"},
        {shortFormat(3), "-"},
        {online(1, 0), "Road Ride"},
        {online(1, 1), "Time Trial Ride"},
        {online(1, 2), "Unknown"},
        {online(0, 2), "Team Time Trial"},
        {online(0, 5), "Unknown"},
        {online(4, 0), "Unknown"},
        {Vendor::GetFrameKind("carbon"), "Carbon Fiber"},
        {Vendor::GetFrameKind("aluminium"), "Aluminium Alloy"},
        {Vendor::GetFrameKind("steel"), "Unknown"},
        {Vendor::GetBreaksKind("disc"), "Disc"},
        {Vendor::GetBreaksKind("rim"), "Rim"},
        {Vendor::GetBreaksKind("Disc"), "Unknown"},
        {Vendor::GetTeamHealthLabel(0.05f), "Very Poor"},
        {Vendor::GetTeamHealthLabel(0.1f), "Poor"},
        {Vendor::GetTeamHealthLabel(0.25f), "OK"},
        {Vendor::GetTeamHealthLabel(0.5f), "Good"},
        {Vendor::GetTeamHealthLabel(0.75f), "Very Good"},
        {Vendor::GetDifficultyFromSession(0.2f), "Leisure"},
        {Vendor::GetDifficultyFromSession(0.239f), "Amateur"},
        {Vendor::GetDifficultyFromSession(0.485f), "Good Amateur"},
        {Vendor::GetDifficultyFromSession(0.731f), "Professional"},
        {Vendor::GetDifficultyFromSession(0.94f), "World Class"},
    });
    EXPECT_EQ(Vendor::GetRankingWeight(TeamRanking::Unranked), 1);
    EXPECT_EQ(Vendor::GetRankingWeight(TeamRanking::ProTeam), 2);
    EXPECT_EQ(Vendor::GetRankingWeight(TeamRanking::WorldTour), 3);
    // A ranking outside the enum weighs 1, the same as an unranked team.
    EXPECT_EQ(Vendor::GetRankingWeight(static_cast<TeamRanking>(9)), 1);
    EXPECT_EQ(Vendor::GetTeamRoleDescription(TeamRole::Domestique),
              "Domestiques sacrifice themselves for their team and for their captain for the "
              "greater good of the team.");
    EXPECT_EQ(Vendor::GetTeamRoleDescription(static_cast<TeamRole>(5)), "Unknown");
    EXPECT_FLOAT_EQ(Vendor::GetMaxWeightForKit("Helmets"), 0.8f);
    try {
        Vendor::GetMaxWeightForKit("Bikes");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unknown kit type for max weight check: Bikes");
    }
    EXPECT_EQ(Vendor::EnumToString(TeamRole::FreeRider), "FreeRider");
    // EnumToString reports a value without a name as nullopt, unlike the label functions, which
    // return a text to show.
    EXPECT_EQ(Vendor::EnumToString(static_cast<TeamRole>(9)), std::nullopt);
}

TEST(Format, Conversions) {
    // Accents and spaces are dropped and the base letters stay. Ł and Ø survive in the next row
    // because Unicode doesn't split them into a letter plus a mark, while ó and ź become o and z.
    EXPECT_EQ(Vendor::IDIFY("Côte de Ménil"), "CotedeMenil");
    EXPECT_EQ(Vendor::IDIFY("Łódź Øst"), "ŁodzØst");
    // The first é is an e followed by a separate accent, the second a single character. Both must
    // give the same id.
    EXPECT_EQ(Vendor::IDIFY("e\xCC\x81t\xC3\xA9"), "ete");  // a combining accent
    EXPECT_EQ(Vendor::IDIFY("Ștefan Țurcanu"), "StefanTurcanu");
    EXPECT_EQ(Vendor::IDIFY("Nguyễn Ǣ"), "NguyenÆ");  // Ǣ is Æ with a macron
    EXPECT_EQ(Vendor::HexStringToBytes(""), std::vector<std::uint8_t>{});
    // Two digits make one byte, in either case, and a leading zero byte is kept. An odd number of
    // digits or a character outside hex throws.
    EXPECT_EQ(Vendor::HexStringToBytes("00fFa1"), (std::vector<std::uint8_t>{0x00, 0xFF, 0xA1}));
    EXPECT_THROW(Vendor::HexStringToBytes("abc"), std::invalid_argument);
    EXPECT_THROW(Vendor::HexStringToBytes("zz"), std::invalid_argument);
    // A leading dot, another extension or something after ".json" rules a file out; the case of
    // the extension doesn't matter.
    EXPECT_FALSE(Vendor::ValidDataFile(".hidden.json"));
    EXPECT_FALSE(Vendor::ValidDataFile("dir/data.txt"));
    EXPECT_FALSE(Vendor::ValidDataFile("dir/data.json.meta"));
    EXPECT_TRUE(Vendor::ValidDataFile("dir/Data.JSON"));
    RaceResult result;
    result.results.resize(10);
    // With ten results the first place gets 9/10 and the last 0/10, so the value falls by a tenth
    // per place. An empty result gives 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(Vendor::GetParticipantMultiplier(result, 0), 0.9f);
    EXPECT_FLOAT_EQ(Vendor::GetParticipantMultiplier(result, 9), 0.0f);
    EXPECT_EQ(Vendor::GetParticipantMultiplier(RaceResult{}, 0), 0.0f);
}

TEST_F(StoreTest, LookupsReadTheStore) {
    Kelm::Country nl{"Netherlands", "NL"};
    // Two entries share the name "Netherlands" on purpose: the search by name returns the later
    // one, NL2. It also compares case, so "netherlands" finds nothing.
    store->countries = {nl, {"Holland", "NL"}, {"Netherlands", "NL2"}};
    store->countriesDict["NL"] = nl;
    EXPECT_EQ(store->GetCountry("NL").name, "Netherlands");
    const Kelm::Country fallback = store->GetCountry("XX");
    EXPECT_EQ(fallback.code, "UK");
    EXPECT_EQ(fallback.name, "United Kingdom");
    // The fallback for an unknown code is returned but not stored, so the dictionary still has its
    // single entry.
    EXPECT_EQ(store->countriesDict.size(), 1u);
    EXPECT_EQ(store->GetCountryByName("Netherlands")->code, "NL2");
    EXPECT_FALSE(store->GetCountryByName("netherlands"));

    auto low = std::make_shared<Team>();
    low->id = "low";
    low->seasonPoints = 5;
    auto high = std::make_shared<Team>();
    high->id = "high";
    high->seasonPoints = 50;
    store->teams.Set("low", low);
    store->teams.Set("high", high);
    EXPECT_EQ(store->GetRankingPos(high), 1);
    EXPECT_EQ(store->GetRankingPos(low), 2);
    // Places start at 1 with the most season points, so 0 is free to mean a team that isn't in the
    // table.
    EXPECT_EQ(store->GetRankingPos(std::make_shared<Team>()), 0);
    EXPECT_EQ(store->GetTeam("low"), low);
    EXPECT_EQ(store->GetTeam("none"), nullptr);

    EXPECT_EQ(store->GetFirstRider(), nullptr);
    // Added as b, a, c so that insertion order and sorted order differ. GetFirstRider must return
    // b, the first one added.
    for (const char* id : {"b", "a", "c"}) {
        auto rider = std::make_shared<Rider>();
        rider->id = id;
        rider->teamId = std::string(id) == "c" ? "high" : "low";
        store->riders.Set(id, rider);
    }
    EXPECT_EQ(store->GetFirstRider()->id, "b");
    EXPECT_EQ(store->GetRiderCount(low), 2);
    EXPECT_EQ(store->GetRiderCount(high), 1);

    auto item = std::make_shared<KitItem>();
    item->id = "KitBikes_1";
    // The table key differs from the item's own id here, which shows that the lookup goes by key
    // and that GetKitItemId returns the id held in the item.
    store->kitItems.Set("key", item);
    EXPECT_EQ(store->GetKitItem("key"), item);
    EXPECT_EQ(store->GetKitItemId("key"), "KitBikes_1");
    EXPECT_EQ(store->GetKitItemId("none"), std::nullopt);

    auto map = std::make_shared<Kelm::Map>();
    map->name = "Coast";
    store->maps.Set("Coast", map);
    Race race;
    race.mapId = "Coast";
    EXPECT_EQ(store->GetRaceMapName(race), "Coast");
    race.mapId = "Unknown";
    EXPECT_EQ(store->GetRaceMapName(race), "-");
    // A stage race shows its number of stages and not a map, so the unknown mapId left from above
    // has no effect. The word isn't adapted to a count of one.
    race.type = RaceTypes::StageRace;
    race.stages.resize(1);
    EXPECT_EQ(store->GetRaceMapName(race), "1 stages");
    race.type = static_cast<RaceTypes>(7);
    EXPECT_EQ(store->GetRaceMapName(race), "-");
}

TEST(Format, DateFieldsArePaddedCutAndClamped) {
    DateFormat day;
    EXPECT_EQ(day.OnFocusLost("7"), "07");
    EXPECT_EQ(day.OnFocusLost("123"), "12");
    // Padding and cutting work on the characters and don't check for digits, so a letter is padded
    // like a number.
    EXPECT_EQ(day.OnFocusLost("x"), "0x");
    DateFormat month;
    month.minimumValue = 1;
    month.maximumValue = 12;
    // A value moved to a limit is written without padding: "00" is below 1 and becomes "1", not
    // "01". A value in range keeps its text, as "09" does.
    EXPECT_EQ(month.OnFocusLost("00"), "1");
    EXPECT_EQ(month.OnFocusLost("13"), "12");
    EXPECT_EQ(month.OnFocusLost("09"), "09");
}

TEST(Format, DateFieldTakesItsInputFieldAndFormatsItWhenFocusIsLost) {
    Engine::Runtime runtime;
    auto object = runtime.CreateObject("Month");
    auto field = object->AddComponent<Engine::InputField>();
    auto month = object->AddComponent<DateFormat>();
    month->minimumValue = 1;
    month->maximumValue = 12;
    // The component picks up the InputField on its own object during this step, so month->input
    // can't be checked any earlier.
    runtime.Step();
    ASSERT_EQ(month->input.Get(), field.Get());

    struct Case {
        std::string typed, shown;
    };
    // Each round focuses the field, types and then leaves it, since the text is formatted when
    // focus is lost. "0" ends as "1" because the minimum applies after typing.
    for (const Case& c : std::vector<Case>{{"7", "07"}, {"13", "12"}, {"0", "1"}, {"123", "12"}}) {
        field->ActivateInputField();
        ASSERT_TRUE(field->IsFocused());
        field->SetText(c.typed);
        EXPECT_EQ(field->text, c.typed) << "left alone while the field is being edited";
        field->DeactivateInputField();
        EXPECT_EQ(field->text, c.shown) << c.typed;
    }

    auto bare = runtime.CreateObject("Bare");
    Engine::LogCapture log;
    // Without an InputField beside it the component logs one warning and the step still completes.
    bare->AddComponent<DateFormat>();
    runtime.Step();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "has no input field"), 1);
}
