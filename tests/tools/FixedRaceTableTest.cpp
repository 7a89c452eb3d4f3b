// The fixed-race table and scripts/fixed-races.sh, which reads it by the same rules: a good
// table, each kind of bad line refused with its line and reason by both, and the script's
// verdict when a race ends in another hash or does not run to one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "FixedRaceTable.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace {

// The scripts folder is a sibling of the folder that holds the fixtures' parent, hence two steps
// up.
const std::filesystem::path Script =
    TestFixturesDir().parent_path().parent_path() / "scripts" / "fixed-races.sh";

// The temporary stream closes at the end of its statement, so the text is in the file before a
// reader gets the path. Binary mode keeps the \r\n of a bad line as written. Writing to a name
// again replaces the old content, which the loop over bad tables relies on.
std::filesystem::path Write(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Bash is started by name, so the script needs no execute permission. The simulator comes first,
// the table second.
ProgramRun RunScript(const std::filesystem::path& racesim, const std::filesystem::path& table) {
    return RunProgram({"/bin/bash", Script.string(), racesim.string(), table.string()});
}

// A stand-in race simulator: prints its --seed as the state hash, and fails for seed 99.
std::filesystem::path FakeRaceSim(const TempDir& dir) {
    const std::filesystem::path path = Write(dir, "fake-racesim",
                                             "#!/bin/sh\n"
                                             "[ \"$2\" = 99 ] && { echo crashed >&2; exit 1; }\n"
                                             "echo 'summary: seed='\"$2\"\n"
                                             "printf 'state-hash: %016x\\n' \"$2\"\n");
    // A newly written file is not executable, and this one is to be started as a program.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

}  // namespace

TEST(FixedRaceTable, ReadsRacesAndSkipsCommentsAndBlankLines) {
    // Mixes leading blanks, a tab between words, runs of spaces and trailing blanks; none of them
    // may end up in a word or make an empty one.
    const std::string text =
        "# name args hash\n"
        "\n"
        "  road\t--seed 4 --riders 4   b0acfc93dceccec6  \n"
        "   # an indented comment\n"
        "tt_2 --format tt --race HighRidge-SummitFinish 0123456789abcdef";  // no final newline
    std::string error;
    const auto races = FixedRaceTable::Parse(text, "t.txt", error);
    ASSERT_TRUE(races) << error;
    ASSERT_EQ(races->size(), 2u);
    EXPECT_EQ((*races)[0].name, "road");
    EXPECT_EQ((*races)[0].args, (std::vector<std::string>{"--seed", "4", "--riders", "4"}));
    EXPECT_EQ((*races)[0].hash, "b0acfc93dceccec6");
    EXPECT_EQ((*races)[0].line, 3);
    EXPECT_EQ((*races)[1].name, "tt_2");
    EXPECT_EQ((*races)[1].args.back(), "HighRidge-SummitFinish");
    EXPECT_EQ((*races)[1].line, 5);
}

TEST(FixedRaceTable, TheTableAndTheScriptRefuseEachBadLineWithItsLineAndReason) {
    struct Case {
        std::string text;
        int line;  // 0: a fault of the whole table
        const char* reason;
    };
    // Put in front of a bad line, this shows that the count goes past good lines and that an
    // accepted race does not save the table.
    const std::string good = "road --seed 4 b0acfc93dceccec6\n";
    // Words are judged by place, which decides some of the reasons. In "road --seed 4" the 4
    // stands last and is taken for the hash; in a line without a name, --seed is taken for one; in
    // "road --seed HASH" the hash is set aside first, so --seed has no value. The seed
    // 18446744073709551616 is one more than 64 bits hold, and 0 and 501 riders lie just outside
    // the range.
    const std::vector<Case> cases = {
        {"", 0, "no race in the table"},
        {"# only a comment\n\n", 0, "no race in the table"},
        {"road b0acfc93dceccec6\n", 1, "a race is NAME ARG... HASH"},
        {good + "road\n", 2, "a race is NAME ARG... HASH"},
        {"road --seed 4\n", 1, "the last word 4 is not a state hash"},
        {"road --seed 4 b0acfc93dceccec6\r\n", 1, "a control character"},
        {"ro/ad --seed 4 b0acfc93dceccec6\n", 1, "the name ro/ad is not"},
        {"--seed 4 --riders 4 b0acfc93dceccec6\n", 1, "the name --seed is not"},
        {good + "x --seed 5 b0acfc93dceccec6\nroad --seed 6 b0acfc93dceccec6\n", 3,
         "the name road is taken by an earlier race"},
        {"road --seed 4 b0acfc93dceccec\n", 1, "b0acfc93dceccec is not a state hash"},
        {"road --seed 4 B0ACFC93DCECCEC6\n", 1, "B0ACFC93DCECCEC6 is not a state hash"},
        {"road --seed 4;reboot b0acfc93dceccec6\n", 1, "the argument 4;reboot is not"},
        {"road --route $(id) b0acfc93dceccec6\n", 1, "the argument $(id) is not"},
        {"road --seed 4 --threaded b0acfc93dceccec6\n", 1, "--threaded leaves the deterministic"},
        {"road --laps 2 b0acfc93dceccec6\n", 1, "would refuse it: unknown option --laps"},
        {"road --seed b0acfc93dceccec6\n", 1, "would refuse it: missing value for --seed"},
        {"road --seed 4x b0acfc93dceccec6\n", 1, "would refuse it: --seed takes a whole number"},
        {"road --seed 18446744073709551616 b0acfc93dceccec6\n", 1,
         "would refuse it: --seed takes a whole number"},
        {"road --riders 0 b0acfc93dceccec6\n", 1,
         "would refuse it: --riders takes a whole number from 1 to 500, not 0"},
        {"road --riders 501 b0acfc93dceccec6\n", 1, "--riders takes a whole number from 1 to 500"},
        {"road --format crit b0acfc93dceccec6\n", 1, "would refuse it: --format is road or tt"},
    };
    const TempDir dir("fixed-races");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string where = c.line > 0 ? "t.txt:" + std::to_string(c.line) + ": " : "t.txt: ";
        std::string error;
        EXPECT_FALSE(FixedRaceTable::Parse(c.text, "t.txt", error));
        // Position 0 means the message starts with the place; the reason may stand anywhere after
        // it.
        EXPECT_EQ(error.find(where), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;

        // The script refuses the table before it rides anything: a stand-in that fails shows
        // any race it starts.
        const std::filesystem::path table = Write(dir, "t.txt", c.text);
        const ProgramRun run = RunScript("/bin/false", table);
        // Exit code 2 is for a refused table; a race that changed or failed gives 1, as the last
        // test shows.
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        // The script names the table by its full path, so the five characters of "t.txt" are cut
        // from the expected place, leaving ":2: " or ": " to follow that path.
        EXPECT_EQ(run.err.find(table.string() + where.substr(5)), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // Holds for tables with a good line before the bad one too: nothing is reported for the
        // good race.
        EXPECT_EQ(run.out, "");
    }
}

TEST(FixedRaceTable, ReadRefusesAMissingOrOversizedFile) {
    const TempDir dir("fixed-races");
    std::string error;
    EXPECT_FALSE(FixedRaceTable::Read(dir / "none.txt", error));
    EXPECT_NE(error.find("none.txt"), std::string::npos) << error;

    const std::string line = "road --seed 4 b0acfc93dceccec6\n";
    std::string big;
    // Ends at the first size above the cap. A line is 31 bytes, so 2115 lines make 65565 bytes
    // against a cap of 65536. The repeated name would be refused as well, so the reason checked
    // below is what proves that the size was the cause.
    while (big.size() <= FixedRaceTable::MaxBytes)
        big += line;
    // Drops the reason left by the missing file, so it cannot stand in for a new one.
    error.clear();
    EXPECT_FALSE(FixedRaceTable::Read(Write(dir, "big.txt", big), error));
    EXPECT_NE(error.find("more than a table of"), std::string::npos) << error;
    // Uses the file written for the Read call above.
    const ProgramRun run = RunScript("/bin/false", dir / "big.txt");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("more than a table of"), std::string::npos) << run.err;
}

TEST(FixedRaceTable, TheScriptNamesEachRaceThatChangedOrFailed) {
    const TempDir dir("fixed-races");
    const std::filesystem::path racesim = FakeRaceSim(dir);
    // Seed 10 ends in hash ...0a, seed 11 in ...0b.
    const ProgramRun same = RunScript(racesim, Write(dir, "same.txt",
                                                     "a --seed 10 000000000000000a\n"
                                                     "b --seed 11 000000000000000b\n"));
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    // The status is padded to nine characters, so the race's name starts in the same column after
    // ok, CHANGED and FAILED.
    EXPECT_NE(same.out.find("ok       a "), std::string::npos) << same.out;
    EXPECT_NE(same.out.find("ok       b "), std::string::npos) << same.out;

    // Three outcomes in one run. Seed 12 prints ...0c where ...0b is recorded. Seed 99 is 63 in
    // hex, so the recorded hash of c is the one its seed would print: only the simulator's failure
    // can make it fail. That c is reported at all shows the script goes on after a changed race.
    const ProgramRun changed = RunScript(racesim, Write(dir, "changed.txt",
                                                        "a --seed 10 000000000000000a\n"
                                                        "b --seed 12 000000000000000b\n"
                                                        "c --seed 99 0000000000000063\n"));
    EXPECT_EQ(changed.exitCode, 1) << changed.out << changed.err;
    EXPECT_NE(changed.out.find("ok       a "), std::string::npos) << changed.out;
    EXPECT_NE(changed.out.find("CHANGED  b                000000000000000c, recorded "
                               "000000000000000b"),
              std::string::npos)
        << changed.out;
    EXPECT_NE(changed.out.find("FAILED   c "), std::string::npos) << changed.out;
    // The simulator writes this to its error stream, and the script repeats it in its own output.
    EXPECT_NE(changed.out.find("crashed"), std::string::npos) << changed.out;
    // The newline right after b shows that the failed race c is not counted as changed; it has a
    // list of its own.
    EXPECT_NE(changed.err.find("behaviour changed in: b\n"), std::string::npos) << changed.err;
    EXPECT_NE(changed.err.find("did not run to a state hash: c\n"), std::string::npos)
        << changed.err;
}
