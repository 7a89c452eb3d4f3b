// Fixed seeded races and the state hash each must end in. A change of any of them means the
// game's behaviour changed; a change that only moves code (libraries, interfaces) keeps them.
// The table is tests/fixtures/fixed-races.txt, which scripts/fixed-races.sh rides too, e.g.
// with a Release build's race simulator.
#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <string>
#include <vector>

#include "FixedRaceTable.h"
#include "support/ChildProcess.h"
#include "support/TestPaths.h"

namespace {

struct Ridden {
    ProgramRun run;
    std::string hash;     // empty when the output has no state-hash line at its end
    std::string summary;  // the race's summary line, to show what it became
};

Ridden Ride(const FixedRace& race) {
    std::vector<std::string> args = {TAVRIN_RACESIM_BIN};
    args.insert(args.end(), race.args.begin(), race.args.end());
    Ridden ridden;
    ridden.run = RunProgram(args);
    static const std::regex hash(R"(\nstate-hash: ([0-9a-f]{16})\n$)");
    static const std::regex summary(R"((^|\n)(summary: [^\n]*))");
    std::smatch match;
    if (std::regex_search(ridden.run.out, match, hash))
        ridden.hash = match[1];
    if (std::regex_search(ridden.run.out, match, summary))
        ridden.summary = match[2];
    return ridden;
}

std::string CommandLine(const FixedRace& race) {
    std::string line = "racesim";
    for (const std::string& arg : race.args)
        line += " " + arg;
    return line;
}

}  // namespace

TEST(FixedRaceHash, EachFixedRaceEndsInItsRecordedStateHash) {
    const std::filesystem::path tablePath = TestFixturesDir() / "fixed-races.txt";
    std::string error;
    const auto races = FixedRaceTable::Read(tablePath, error);
    ASSERT_TRUE(races) << error;

    // Side by side: each race is a process of its own, so the test takes as long as the
    // longest race.
    std::vector<std::future<Ridden>> runs;
    for (const FixedRace& race : *races)
        runs.push_back(std::async(std::launch::async, Ride, race));
    for (std::size_t i = 0; i < races->size(); ++i) {
        const FixedRace& race = (*races)[i];
        const Ridden ridden = runs[i].get();
        SCOPED_TRACE(race.name + ": " + CommandLine(race));
        ASSERT_EQ(ridden.run.exitCode, 0) << ridden.run.err;
        ASSERT_FALSE(ridden.hash.empty()) << "no state-hash line at the end of\n" << ridden.run.out;
        EXPECT_EQ(ridden.hash, race.hash)
            << "\nThe fixed race " << race.name << " now ends in state hash " << ridden.hash
            << " instead of " << race.hash << ": the race's behaviour changed.\n"
            << ridden.summary << "\n"
            << "If this commit does not mean to change behaviour, find what changed it. If it "
               "does, put "
            << ridden.hash << " in " << tablePath.string() << " line " << race.line
            << " in this same commit and say in its message why the race rides differently; "
               "never update the table in a commit that means to keep behaviour.";
    }
}
