// The race simulator run as a program: one seed gives one race to the bit, another seed a
// different one, and a bad command line is refused before anything runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

struct Report {
    int exitCode = -1;
    std::string table;  // everything before the timing line
    std::string hash;
    std::string out, err;
};

Report RunRaceSim(const std::vector<std::string>& args) {
    std::vector<std::string> all = {TAVRIN_RACESIM_BIN};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram(all);
    Report report;
    report.exitCode = run.exitCode;
    report.out = run.out;
    report.err = run.err;
    static const std::regex tail(
        R"(simulated [0-9]+\.[0-9] s in [0-9]+\.[0-9]{2} s wall\nstate-hash: ([0-9a-f]{16})\n$)");
    std::smatch match;
    if (std::regex_search(run.out, match, tail)) {
        report.table = run.out.substr(0, static_cast<std::size_t>(match.position(0)));
        report.hash = match[1];
    }
    return report;
}

// A small field on the short route keeps one race to a few seconds.
const std::vector<std::string> SmallRace = {"--riders", "6", "--route", "RidersParadise-Short"};

std::vector<std::string> WithSeed(const char* seed) {
    std::vector<std::string> args = SmallRace;
    args.insert(args.end(), {"--seed", seed});
    return args;
}

}  // namespace

TEST(RaceSimRun, OneSeedRidesOneRaceAndAnotherSeedAnother) {
    // Side by side: each run is a process of its own.
    auto firstRun = std::async(std::launch::async, RunRaceSim, WithSeed("7"));
    auto againRun = std::async(std::launch::async, RunRaceSim, WithSeed("7"));
    auto otherRun = std::async(std::launch::async, RunRaceSim, WithSeed("8"));
    const Report first = firstRun.get();
    const Report again = againRun.get();
    const Report other = otherRun.get();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_FALSE(first.hash.empty()) << first.out;
    ASSERT_EQ(first.table.find(" pos "), 0u) << first.table;
    // Every rider of the field finished: a header and one row each.
    EXPECT_EQ(std::count(first.table.begin(), first.table.end(), '\n'), 7) << first.table;

    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.hash, first.hash);
    EXPECT_EQ(again.table, first.table);

    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(other.hash, first.hash);
}

TEST(RaceSimRun, BadCommandLinesPrintTheUsageAndExitWith2) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--riders"}, {"--riders", "many"}, {"--format", "crit"}, {"--fast"}}) {
        const Report report = RunRaceSim(args);
        EXPECT_EQ(report.exitCode, 2) << args.front();
        EXPECT_NE(report.err.find("usage: racesim"), std::string::npos) << report.err;
        EXPECT_EQ(report.out, "");
    }
    // A route the test map does not have is only known once the map's records are read.
    const Report route = RunRaceSim({"--route", "Nowhere", "--riders", "2"});
    EXPECT_EQ(route.exitCode, 2);
    EXPECT_NE(route.err.find("no route Nowhere"), std::string::npos) << route.err;
    EXPECT_NE(route.err.find("usage: racesim"), std::string::npos);
}
