// The race simulator run as a program: one seed gives one race to the bit (at any time scale,
// with the worker on either path), another seed a different one, and a bad command line is
// refused before anything runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RaceSim.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

struct Report {
    int exitCode = -1;
    std::string table;  // everything before the summary line
    std::string summary;
    std::string hash;
    std::string out, err;
};

// The race simulator over another content folder; "" for the suite's own.
Report RunRaceSimIn(const std::vector<std::string>& args, const std::string& contentDir) {
    std::vector<std::string> all = {TAVRIN_RACESIM_BIN};
    if (!contentDir.empty())
        all.insert(all.begin(), {"/usr/bin/env", "TAVRIN_CONTENT_DIR=" + contentDir});
    if (std::find(args.begin(), args.end(), "--window") != args.end()) {
        // Drawn without a display. Mesa's software OpenGL keeps a few blocks from the code it
        // generates, which no leak suppression can name; the desktop suite runs so as well.
        all.insert(all.begin(),
                   {"/usr/bin/env", "SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
    }
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram(all);
    Report report;
    report.exitCode = run.exitCode;
    report.out = run.out;
    report.err = run.err;
    static const std::regex tail(
        R"((summary: [^\n]*)\nsimulated [0-9]+\.[0-9] s in [0-9]+\.[0-9]{2} )"
        R"(s wall\nstate-hash: ([0-9a-f]{16})\n$)");
    std::smatch match;
    if (std::regex_search(run.out, match, tail)) {
        report.table = run.out.substr(0, static_cast<std::size_t>(match.position(0)));
        report.summary = match[1];
        report.hash = match[2];
    }
    return report;
}

Report RunRaceSim(const std::vector<std::string>& args) {
    return RunRaceSimIn(args, {});
}

// The value of one key of the summary line; a quoted text without its quotes.
std::string Value(const std::string& summary, const std::string& key) {
    const std::regex pair(" " + key + R"(=("[^"]*"|[^ ]*))");
    std::smatch match;
    if (!std::regex_search(summary, match, pair))
        return "<no " + key + ">";
    std::string value = match[1];
    if (value.size() >= 2 && value.front() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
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
    // The summary agrees with the table: its winner is the first row, every rider finished
    // and sits in one group, and the winner's type is one the field has.
    EXPECT_EQ(Value(first.summary, "race"), "RidersParadise-Classic");
    EXPECT_EQ(Value(first.summary, "finishers"), "6");
    const std::string winner = Value(first.summary, "winner");
    EXPECT_NE(first.table.find("   1  " + winner + " "), std::string::npos) << first.summary;
    const int winnersGroup = std::stoi(Value(first.summary, "group_of_winner"));
    const int groups = std::stoi(Value(first.summary, "groups"));
    EXPECT_GE(winnersGroup, 1);
    EXPECT_LE(winnersGroup + groups - 1, 6) << first.summary;
    // A second group is more than a second behind the winner, and there is none with one.
    if (groups == 1)
        EXPECT_EQ(Value(first.summary, "first_gap_s"), "-");
    else
        EXPECT_GT(std::stod(Value(first.summary, "first_gap_s")), 1.0) << first.summary;
    EXPECT_NE(Value(first.summary, "field_" + Value(first.summary, "winner_type")), "0")
        << first.summary;

    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.hash, first.hash);
    EXPECT_EQ(again.table, first.table);
    EXPECT_EQ(again.summary, first.summary);

    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(other.hash, first.hash);
}

TEST(RaceSimRun, FastForwardAndTheThreadedWorkerRideTheSameRace) {
    // The game's own path (the worker on its thread), its fast-forward and its drawing in a
    // window against the deterministic path at real time, side by side, on a field small
    // enough to be short.
    const std::vector<std::string> race = {"--riders", "4", "--route", "RidersParadise-Short",
                                           "--seed",   "11"};
    const std::vector<std::vector<std::string>> variants = {{"--time-scale", "20"},
                                                            {"--threaded"},
                                                            {"--threaded", "--time-scale", "7"},
                                                            {"--window", "--time-scale", "20"}};
    std::vector<std::future<Report>> runs;
    runs.push_back(std::async(std::launch::async, RunRaceSim, race));
    for (const std::vector<std::string>& extra : variants) {
        std::vector<std::string> args = race;
        args.insert(args.end(), extra.begin(), extra.end());
        runs.push_back(std::async(std::launch::async, RunRaceSim, args));
    }
    const Report base = runs.front().get();
    ASSERT_EQ(base.exitCode, 0) << base.err;
    ASSERT_FALSE(base.hash.empty()) << base.out;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const Report run = runs[i + 1].get();
        SCOPED_TRACE(variants[i].front() + " " + variants[i].back());
        if (variants[i].front() == "--window" && run.exitCode == RaceSim::NoWindow)
            continue;  // no OpenGL to be had here
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.hash, base.hash);
        EXPECT_EQ(run.table, base.table);
    }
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
    // So is a race the store does not have, or one that is not a one-day race.
    struct RaceCase {
        const char* race;
        const char* reason;
    };
    for (const RaceCase& c : {RaceCase{"Nowhere-Classic", "there is no race Nowhere-Classic"},
                              RaceCase{"RidersParadise-Tour", "is a stage race"}}) {
        const Report race = RunRaceSim({"--race", c.race, "--riders", "2"});
        EXPECT_EQ(race.exitCode, 2) << c.race;
        EXPECT_NE(race.err.find(c.reason), std::string::npos) << race.err;
        EXPECT_NE(race.err.find("usage: racesim"), std::string::npos);
        EXPECT_EQ(race.out, "");
    }
}

TEST(RaceSimRun, HowARiderIsDrawnLeavesHisRaceAlone) {
    // The same content but for the rider's body, which no camera draws: whether a rider is on
    // screen hangs on his mesh, his kit and the camera, and must not change how he rides.
    const char* content = std::getenv("TAVRIN_CONTENT_DIR");
    ASSERT_NE(content, nullptr);
    TempDir dir("tavrin-undrawn");
    const std::filesystem::path undrawn = dir / "content";
    std::filesystem::copy(content, undrawn, std::filesystem::copy_options::recursive);
    const std::filesystem::path rider = undrawn / "templates" / "RiderNew.json";
    std::stringstream text;
    text << std::ifstream(rider).rdbuf();
    std::string json = text.str();
    const std::string body = "\"type\": \"SkinnedMeshRenderer\",";
    int hidden = 0;
    for (std::size_t at = json.find(body); at != std::string::npos;
         at = json.find(body, at + body.size())) {
        json.insert(at + body.size(), " \"enabled\": false,");
        ++hidden;
    }
    ASSERT_GE(hidden, 4) << "every level of the body";
    std::ofstream(rider) << json;

    const std::vector<std::string> race = {"--riders", "4", "--route", "RidersParadise-Short",
                                           "--seed",   "4"};
    auto drawnRun = std::async(std::launch::async, RunRaceSim, race);
    auto undrawnRun = std::async(std::launch::async, RunRaceSimIn, race, undrawn.string());
    const Report drawn = drawnRun.get();
    const Report hiddenRace = undrawnRun.get();
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    ASSERT_EQ(hiddenRace.exitCode, 0) << hiddenRace.err;
    ASSERT_FALSE(drawn.hash.empty()) << drawn.out;
    EXPECT_EQ(hiddenRace.table, drawn.table);
    EXPECT_EQ(hiddenRace.hash, drawn.hash);
}
