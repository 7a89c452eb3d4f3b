// One run of the career clock over a career world of 100 computer teams and 2,000 riders
// (20 a team, full staff, 40 races in the coming weeks) after the game was closed for 30
// days, and for 1 day. The saves go to a temporary data folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Cron.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Engine.h"

namespace {

// Times one UpdateRoutine call of the career clock after its time has jumped a set number of days.
// CareerWorld holds the runtime, the store and `now`, which both of the clock's time sources read,
// so the benchmark moves time by assigning that field. Before each timed call, with timing paused,
// Reset empties the store and builds the same world again, and only then is `now` moved forward.
// The data folder has to be chosen in main before the first world exists, and it is deleted after
// the last one is gone.
constexpr double Start = 1773144000;  // 2026-03-10 12:00 UTC
constexpr double Day = 86400;

struct CareerWorld {
    Engine::Runtime runtime;
    Vendor* store = nullptr;
    Kelm::Cron* clock = nullptr;
    double now = Start;

    CareerWorld() {
        auto object = runtime.CreateObject("Game");
        store = object->AddComponent<Vendor>().Get();
        auto* curves = object->AddComponent<Kelm::Curves>().Get();
        curves->newRiderFTPCurve = Engine::AnimationCurve::Linear(0, 0.8f, 1, 1);
        curves->riderFtpTradeValueCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
        curves->ageRecoveryCurve = Engine::AnimationCurve::Linear(0, 1, 1, 1);
        store->LoadCountries();
        store->LoadNames();
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->id = 9;
        store->myPlayerData->Set("cron_year", 2026);
        clock = object->AddComponent<Kelm::Cron>().Get();
        // Both time sources capture `this` and read `now` at each call, so the world must stay at
        // one address for as long as the clock can call them.
        clock->utcNow = [this] { return now; };
        clock->localNow = [this] {
            return Engine::DateTime::FromUnixSeconds(now, Engine::DateTimeKind::Local);
        };
        Build();
    }

    void Build() {
        auto career = std::make_shared<Kelm::Team>();
        career->id = "career";
        career->name = "Career";
        // Stamped at Start, so the gap the clock sees equals the days closed: 30 days for Arg(30),
        // 1 day for Arg(1).
        career->lastSalaryRoutine =
            Engine::DateTime::FromUnixSeconds(Start, Engine::DateTimeKind::Local);
        store->teams.Set(career->id, career);
        store->myPlayerData->campaign.SetTeam(*career);
        for (int t = 0; t < 100; ++t) {
            auto team = std::make_shared<Kelm::Team>();
            team->id = "team" + std::to_string(t);
            team->name = team->id;
            team->readOnly = true;
            // The points cycle through 0, 3000 and 6000, so the teams fall into three groups of
            // nearly equal size (34, 33 and 33).
            team->seasonPoints = (t % 3) * 3000;
            store->teams.Set(team->id, team);
            for (int r = 0; r < 20; ++r) {
                auto rider = std::make_shared<Kelm::Rider>();
                rider->id = team->id + "-" + std::to_string(r);
                rider->teamId = team->id;
                rider->readOnly = true;
                rider->role = r < 2 ? Kelm::TeamRole::RoadCaptain : Kelm::TeamRole::Domestique;
                rider->lastSession = Start - Day;
                // The two cron stamps sit exactly at Start, so the riders' elapsed time is also
                // the full closed period.
                rider->cron_lastFfUpdate = Start;
                rider->cron_lastFaUpdate = Start;
                rider->dateOfBirth = Engine::DateTime(1998, 1, 1);
                store->riders.Set(rider->id, rider);
            }
            // Runs on across the roles: restarting it for each role would repeat ids such as
            // "team0-s0", and the store is keyed by id.
            int s = 0;
            for (const auto& [role, info] : Kelm::Staff::StaffInfo()) {
                for (int i = 0; i < info.defaultCount; ++i) {
                    auto member = std::make_shared<Kelm::Staff>("A", "B", "BE", role, 5);
                    member->id = team->id + "-s" + std::to_string(s++);
                    member->teamId = team->id;
                    store->staffs.Set(member->id, member);
                }
            }
        }
        // These riders get no teamId and no cron stamps, so those fields keep their defaults,
        // unlike the team riders above.
        for (int i = 0; i < 15; ++i) {
            auto rider = std::make_shared<Kelm::Rider>();
            rider->id = "free" + std::to_string(i);
            rider->readOnly = true;
            store->riders.Set(rider->id, rider);
        }
        for (int i = 0; i < 40; ++i) {
            auto race = std::make_shared<Kelm::Race>();
            race->id = "race" + std::to_string(i);
            race->name = race->id;
            race->ranking = static_cast<Kelm::TeamRanking>(i % 3);
            // The races fall on days 31 to 70 after Start, so even the 30-day run ends before the
            // first one.
            race->date = Engine::DateTime::FromUnixSeconds(Start + (i + 31) * Day);
            store->races.Set(race->id, race);
        }
    }

    void Reset() {
        // Flushing comes first, while the last iteration's records are still in the store.
        // Clearing is needed because Build only sets records by id and would leave behind others
        // added since.
        store->FlushDataFiles();
        store->teams.Clear();
        store->riders.Clear();
        store->staffs.Clear();
        store->races.Clear();
        now = Start;
        Build();
    }
};

void BM_CareerClockAfterClosedDays(benchmark::State& state) {
    CareerWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        world.Reset();
        // Has to follow Reset, which puts `now` back to Start.
        world.now = Start + static_cast<double>(state.range(0)) * Day;
        state.ResumeTiming();
        world.clock->UpdateRoutine();
    }
    // The last iteration has no Reset after it, so its files are flushed here, before main removes
    // the folder.
    world.store->FlushDataFiles();
}
BENCHMARK(BM_CareerClockAfterClosedDays)->Arg(30)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The process id keeps two runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tavrin-bench-clock-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("TAVRIN_DATA_DIR", folder.c_str(), 1);
    setenv("TAVRIN_LOG_QUIET", "1", 1);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
