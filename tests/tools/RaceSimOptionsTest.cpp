// The race simulator's command line, its finishing table and its state hash.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "RaceSimOptions.h"
#include "ResultTable.h"
#include "StateHash.h"

namespace {

// Gives the parser a fresh error string for each call, so a reason cannot leak from one case into
// the next. The caller's string is overwritten on success too. The arguments are views, here of
// literals that outlive the call.
std::optional<RaceSimOptions> Parse(const std::vector<std::string_view>& args,
                                    std::string* reason = nullptr) {
    std::string error;
    auto options = RaceSimOptions::Parse(args, error);
    if (reason)
        *reason = error;
    return options;
}

}  // namespace

TEST(RaceSimOptions, DefaultsAndEveryOption) {
    const auto defaults = Parse({});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->seed, 1u);
    EXPECT_EQ(defaults->riders, 150);
    EXPECT_EQ(defaults->format, RaceSimOptions::Format::Road);
    EXPECT_EQ(defaults->race, "RidersParadise-Classic");
    EXPECT_EQ(defaults->route, "");
    EXPECT_FALSE(defaults->threaded);
    EXPECT_FALSE(defaults->window);
    EXPECT_EQ(defaults->timeScale, 1);

    // The seed is the largest 64-bit unsigned value, and 500 riders and time scale 20 are the
    // upper ends of their ranges. --threaded is followed by another option, which it must not
    // swallow as a value.
    const auto all = Parse({"--seed", "18446744073709551615", "--riders", "500", "--format", "tt",
                            "--race", "HighRidge-Classic", "--route", "RidersParadise-Short",
                            "--threaded", "--time-scale", "20", "--window"});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->seed, 18446744073709551615u);
    EXPECT_EQ(all->riders, 500);
    EXPECT_EQ(all->format, RaceSimOptions::Format::TimeTrial);
    EXPECT_EQ(all->race, "HighRidge-Classic");
    EXPECT_EQ(all->route, "RidersParadise-Short");
    EXPECT_TRUE(all->threaded);
    EXPECT_TRUE(all->window);
    EXPECT_EQ(all->timeScale, 20);
    // Parsed on its own because a route and a route file together are refused. The blank in the
    // path is part of one argument.
    const auto file = Parse({"--route-file", "saved/My Route"});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->routeFile, "saved/My Route");
    EXPECT_EQ(file->route, "");
    // A later option overrides an earlier one; the smallest field is one rider.
    const auto twice = Parse({"--riders", "4", "--riders", "1", "--format", "road"});
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->riders, 1);
    EXPECT_EQ(twice->format, RaceSimOptions::Format::Road);
}

TEST(RaceSimOptions, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string_view> args;
        const char* reason;
    };
    // A number must fill its whole argument: "12x", "2.5" and " 8" all fail although they contain
    // digits. An empty value is not a missing one and gets a different reason. --threaded takes no
    // value, so the "yes" after it is read as the next option. 18446744073709551616 is one above
    // the largest seed, and the 0 and 501 riders and the time scales 0 and 21 lie just outside
    // their ranges.
    const std::vector<Case> cases = {
        {{"--laps", "2"}, "unknown option --laps"},
        {{"seed"}, "unknown option seed"},
        {{"--seed"}, "missing value for --seed"},
        {{"--riders", "8", "--route"}, "missing value for --route"},
        {{"--seed", "abc"}, "--seed takes a whole number"},
        {{"--seed", "-1"}, "--seed takes a whole number"},
        {{"--seed", "12x"}, "--seed takes a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed takes a whole number"},
        {{"--seed", ""}, "--seed takes a whole number"},
        {{"--riders", "0"}, "--riders takes a whole number from 1 to 500"},
        {{"--riders", "501"}, "--riders takes a whole number from 1 to 500"},
        {{"--riders", "2.5"}, "--riders takes a whole number"},
        {{"--riders", " 8"}, "--riders takes a whole number"},
        {{"--format", "TT"}, "--format is road or tt"},
        {{"--format", ""}, "--format is road or tt"},
        {{"--route", ""}, "--route takes a route name"},
        {{"--route-file"}, "missing value for --route-file"},
        {{"--route-file", ""}, "--route-file takes a file"},
        {{"--route", "A", "--route-file", "a"}, "--route and --route-file each choose the route"},
        {{"--race"}, "missing value for --race"},
        {{"--race", ""}, "--race takes a race id"},
        {{"--threaded", "yes"}, "unknown option yes"},
        {{"--time-scale", "0"}, "--time-scale takes a whole number from 1 to 20"},
        {{"--time-scale", "21"}, "--time-scale takes a whole number from 1 to 20"},
        {{"--time-scale", "2.5"}, "--time-scale takes a whole number"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(Parse(c.args, &reason)) << c.reason;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The parser may say more after the expected words, such as the value it refused.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    }
}

TEST(RaceSimTable, RowsShowPositionRiderTeamTimeGapAndPoints) {
    std::vector<Kelm::SessionResult> rows(2);
    rows[0].firstName = "Ann";
    rows[0].lastName = "Berg";
    rows[0].teamName = "Team 01";
    // One hour is 3600 s and two minutes are 120, which leaves 5.456 s: shown as 1:02:05.46 after
    // rounding to hundredths.
    rows[0].time = 3725.456f;
    rows[0].seasonPoints = 30;
    rows[1].firstName = "Carl";
    rows[1].lastName = "Dahl";
    rows[1].teamName = "Team 02";
    rows[1].time = 3790.0f;
    const std::string table = FormatResultTable(rows);
    const std::string header = table.substr(0, table.find('\n'));
    for (const char* column : {"pos", "rider", "team", "time", "gap", "points"})
        EXPECT_NE(header.find(column), std::string::npos) << column;
    // Cuts out the line after the header: it starts one past the header's newline and runs to the
    // next one, without including it.
    const std::string first =
        table.substr(header.size() + 1, table.find('\n', header.size() + 1) - header.size() - 1);
    EXPECT_NE(first.find("   1  Ann Berg"), std::string::npos) << first;
    EXPECT_NE(first.find("1:02:05.46"), std::string::npos) << first;
    // A plus sign marks a gap, so none may appear in the first row.
    EXPECT_EQ(first.find('+'), std::string::npos) << "the winner has no gap: " << first;
    EXPECT_NE(first.find(" 30"), std::string::npos);
    EXPECT_NE(table.find("   2  Carl Dahl"), std::string::npos);
    // 3790.0 less 3725.456 is 64.544 s, one minute and 4.54 s behind the winner.
    EXPECT_NE(table.find("+0:01:04.54"), std::string::npos) << table;
    // Without rows the header is still printed, and nothing else.
    EXPECT_EQ(FormatResultTable({}), header + "\n");
}

TEST(RaceSimTable, RaceTimes) {
    EXPECT_EQ(FormatRaceTime(0), "0:00:00.00");
    // Rounding to hundredths gives 60.00 s, which has to carry into the minutes and not print as
    // 0:00:60.00.
    EXPECT_EQ(FormatRaceTime(59.999f), "0:01:00.00");
    EXPECT_EQ(FormatRaceTime(3600), "1:00:00.00");
    // A negative time is shown as zero.
    EXPECT_EQ(FormatRaceTime(-3), "0:00:00.00");
}

TEST(RaceSimHash, EqualOnlyForBitEqualStates) {
    // Builds a new hash each time and adds the name before the position, so two results differ
    // only through the values passed in.
    const auto hashOf = [](float position, const std::string& name) {
        StateHash hash;
        hash.Add(name);
        hash.Add(position);
        return hash.Hex();
    };
    EXPECT_EQ(hashOf(12.5f, "Ann"), hashOf(12.5f, "Ann"));
    // The next float above 12.5 is about a millionth away, the smallest change a position of that
    // size can have.
    EXPECT_NE(hashOf(12.5f, "Ann"), hashOf(std::nextafter(12.5f, 13.0f), "Ann"));
    // The two zeros compare equal but differ in their sign bit, so the hash must take the bits and
    // not the value.
    EXPECT_NE(hashOf(0.0f, "Ann"), hashOf(-0.0f, "Ann"));
    EXPECT_NE(hashOf(12.5f, "Ann"), hashOf(12.5f, "Anna"));
    // Lengths are hashed: moving a letter from one text to the next changes the hash.
    StateHash ab, a_b;
    // Both hashes get the letters a and b in two calls; only the split differs, lengths 2 and 0
    // against 1 and 1.
    ab.Add(std::string_view("ab"));
    ab.Add(std::string_view(""));
    a_b.Add(std::string_view("a"));
    a_b.Add(std::string_view("b"));
    EXPECT_NE(ab.Hex(), a_b.Hex());
    // Even with nothing added the text has its full width, the sixteen digits a fixed race's hash
    // must have.
    EXPECT_EQ(StateHash().Hex().size(), 16u);
}
