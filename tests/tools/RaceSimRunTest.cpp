// The race simulator run as a program: one seed gives one race to the bit, another seed a
// different one, and a bad command line is refused before anything runs.
#include <gtest/gtest.h>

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

}  // namespace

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
