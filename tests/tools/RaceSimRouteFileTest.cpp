// The race simulator rides a route saved in the route editor, and refuses a route file that is
// missing, corrupt or of another map with its own exit code, before a race starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "RaceSim.h"
#include "RouteFile.h"
#include "Scripts/Content/Route.h"
#include "engine/Services/Gzip.h"
#include "engine/Services/Json.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The first 100 units of the test map's short route as a player's route: written as the store
// writes a saved route, its JSON gzip-compressed in a file named by the route's id.
Kelm::Route ShortSprintRoute() {
    const fs::path shipped = TestFixturesDir().parent_path().parent_path() /
                             "content/records/routes/RidersParadise-Short.json";
    std::ifstream in(shipped);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Kelm::Route route;
    auto parsed = Engine::Json::Parse(json);
    EXPECT_TRUE(parsed && Engine::Json::FromJson(parsed.Value(), route)) << shipped;
    route.vectorPath.resize(6);
    route.name = "Short Sprint";
    route.readOnly = false;
    route.length = 1.0e30f;  // a length from outside is not believed
    route.waypoints.clear();
    route.AddWaypoint(Kelm::WaypointType::Marker, 1.0f, 100.0f);
    return route;
}

void WriteRoute(const fs::path& path, const Kelm::Route& route) {
    WriteBytes(path, Engine::Gzip::Compress(Engine::Json::ToText(route)));
}

ProgramRun RunRaceSim(std::vector<std::string> args) {
    args.insert(args.begin(), TAVRIN_RACESIM_BIN);
    return RunProgram(args);
}

}  // namespace

TEST(RaceSimRouteFile, RidesASavedRoute) {
    TempDir dir("racesim-route");
    const fs::path file = dir.Path() / "My Short Sprint";
    WriteRoute(file, ShortSprintRoute());
    // Read back as the program reads it: its id is the file's name, its length its points'.
    std::string error;
    const auto read = RouteFile::Read(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->id, "My Short Sprint");
    EXPECT_EQ(read->mapId, "RidersParadise");
    EXPECT_NEAR(read->length, 100.0f, 1.0f);
    EXPECT_EQ(read->waypoints.size(), 1u);

    // A small field on a short road: the load and the podium are most of the run.
    const ProgramRun run =
        RunRaceSim({"--riders", "2", "--seed", "5", "--route-file", file.string()});
    ASSERT_EQ(run.exitCode, RaceSim::Ok) << run.err;
    EXPECT_NE(run.err.find("the route My Short Sprint (Short Sprint) read from its file"),
              std::string::npos)
        << run.err;
    // The race rode the file's path, not the route the race names.
    EXPECT_NE(run.err.find("the race rides the route My Short Sprint, " +
                           fmt::format("{:.2f}", read->LengthKm()) + " km"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("finishers=2"), std::string::npos) << run.out;
}

TEST(RaceSimRouteFile, BadRouteFilesAreRefusedWithAReason) {
    TempDir dir("racesim-route");
    const Kelm::Route good = ShortSprintRoute();
    Kelm::Route onePoint = good;
    onePoint.vectorPath.resize(1);
    Kelm::Route noMap = good;
    noMap.mapId.clear();
    Kelm::Route farApart = good;
    farApart.vectorPath.back().x = 1.0e9f;
    const std::string goodJson = Engine::Json::ToText(good);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"Plain", Bytes(goodJson), "is not a saved route"},
        {"Empty", {}, "is not a saved route"},
        {"Cut",
         [&] {
             auto bytes = Engine::Gzip::Compress(goodJson);
             bytes.resize(bytes.size() / 2);
             return bytes;
         }(),
         "is not a saved route"},
        {"NotJson", Engine::Gzip::Compress("{\"name\": "), "does not hold a route record"},
        {"List", Engine::Gzip::Compress("[1, 2]"), "does not hold a route record"},
        {"BadValue", Engine::Gzip::Compress(R"({"mapId": "RidersParadise", "vectorPath": 7})"),
         "values that do not fit"},
        {"OnePoint", Engine::Gzip::Compress(Engine::Json::ToText(onePoint)),
         "fewer than two points"},
        {"NoMap", Engine::Gzip::Compress(Engine::Json::ToText(noMap)), "names no map"},
        {"FarApart", Engine::Gzip::Compress(Engine::Json::ToText(farApart)),
         "longer than any road"},
        {"Dotted.json", Engine::Gzip::Compress(goodJson), "is not a route id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.Path() / c.name;
        WriteBytes(file, c.bytes);
        std::string error;
        EXPECT_FALSE(RouteFile::Read(file, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // Through the program: a missing file and a corrupt one stop it before it boots; a route
    // of another map once the race's map is known. None rides, none prints a table.
    Kelm::Route otherMap = good;
    otherMap.mapId = "HighRidge";
    WriteRoute(dir.Path() / "Elsewhere", otherMap);
    struct RunCase {
        fs::path file;
        const char* reason;
    };
    const std::vector<RunCase> runs = {
        {dir.Path() / "Missing", "no route file"},
        {dir.Path() / "Cut", "is not a saved route"},
        {dir.Path() / "Elsewhere", "is on the map HighRidge, not on the race's map RidersParadise"},
    };
    for (const RunCase& c : runs) {
        const ProgramRun run = RunRaceSim({"--riders", "2", "--route-file", c.file.string()});
        EXPECT_EQ(run.exitCode, RaceSim::BadRouteFile) << c.file << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The file stays as it was: a refused route is never rewritten.
    std::ifstream cut(dir.Path() / "Cut", std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<std::size_t>(cut.tellg()), cases[2].bytes.size());
}
