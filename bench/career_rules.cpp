// The career rules that run in bulk: generating 1,000 random riders, the prize-money and
// season-points tables of a 120-rider race, and summing a team statement of 10,000
// transactions over each reporting period (week, month block, year).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Scripts/Content/ContentCreatorUtility.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Finances.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Engine.h"

namespace {

// A store with the built-in countries and names, and the tuning curves a rider needs.
struct World {
    Engine::Runtime runtime;
    // Points to a component of an object created in `runtime`; this struct does not own it.
    Vendor* store = nullptr;

    World() {
        auto object = runtime.CreateObject("Game");
        store = object->AddComponent<Vendor>().Get();
        auto* curves = object->AddComponent<Kelm::Curves>().Get();
        curves->newRiderFTPCurve = Engine::AnimationCurve::Linear(0, 0.8f, 1, 1);
        curves->riderFtpTradeValueCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
        store->LoadCountries();
        store->LoadNames();
    }
};

void BM_GenerateRandomRiders(benchmark::State& state) {
    World world;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // No rider carries over from one iteration to the next, so each starts from the same store
        // size.
        world.store->riders.Clear();
        // The seeds run 1, 2, 3 and so on: iterations generate different riders, while the nth
        // iteration of any run starts from the same seed.
        world.runtime.Random().Seed(seed++);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            // One rider in four is female, 250 of the 1,000. DoNotOptimize keeps the unused result
            // from being optimised away.
            benchmark::DoNotOptimize(Kelm::ContentCreatorUtility::NewRiderRandom(
                Kelm::TeamRanking::ProTeam,
                i % 4 == 0 ? Kelm::Gender::Female : Kelm::Gender::Male));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GenerateRandomRiders)->Unit(benchmark::kMillisecond);

void BM_RaceRewardTables(benchmark::State& state) {
    World world;
    auto map = std::make_shared<Kelm::Map>();
    map->id = "m";
    auto route = std::make_shared<Kelm::Route>();
    route->id = "r";
    route->length = 120000;
    route->elevation = 2000;
    // The race below names its map and route only by id, so the ids "m" and "r" must match the
    // keys used here and in the store.
    map->routes.Set("r", route);
    world.store->maps.Set("m", map);
    Kelm::Race race;
    race.mapId = "m";
    race.routeId = "r";
    race.ranking = Kelm::TeamRanking::WorldTour;
    for (int i = 0; i < 120; ++i) {
        race.entrants.push_back("rider-" + std::to_string(i));
    }
    for (auto _ : state) {
        long long prize = 0;
        long long points = 0;
        // Positions count from 0, so 0 to 119 covers the 120 entrants exactly.
        for (int position = 0; position < 120; ++position) {
            prize += race.GetPrizeMoneyAt(position);
            points += race.GetPointsAt(position);
        }
        benchmark::DoNotOptimize(prize);
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_RaceRewardTables)->Unit(benchmark::kMicrosecond);

void BM_StatementSums(benchmark::State& state) {
    std::vector<Kelm::KredoTransaction> statement;
    // Read once, so that the transaction times and the window starts below are measured from the
    // same moment.
    const double now = Vendor::Timestamp();
    for (int i = 0; i < 10000; ++i) {
        Kelm::KredoTransaction t;
        // Every third amount is negative: -1000, 1001, 1002, -1003 and so on, which gives both the
        // increase and the decrease sums something to add.
        t.amount = (i % 3 == 0 ? -1 : 1) * (1000 + i);
        // One transaction an hour, newest first, reaches back about 416 days. The longest window
        // is about 365 days, so the oldest entries fall outside all three, and the week takes in
        // only about 168 entries.
        t.timestamp = now - i * 3600.0;
        // The reference repeats every 11 entries and the sign every 3. As these share no factor,
        // each reference gets both signs.
        t.reference = static_cast<Kelm::KredoTransactionReference>(i % 11);
        statement.push_back(t);
    }
    const double windows[] = {604800, 11230000, 31540000};
    using Ref = Kelm::KredoTransactionReference;
    for (auto _ : state) {
        long long sum = 0;
        // Each window takes four calls over the same statement, so one iteration makes twelve.
        for (double window : windows) {
            const double since = now - window;
            sum += Kelm::Finances::GetTotalWithin(statement, since, Ref::None);
            sum += Kelm::Finances::GetIncreaseWithin(statement, since, Ref::None);
            sum += Kelm::Finances::GetDecreaseWithin(statement, since, Ref::None);
            sum += Kelm::Finances::GetIncreaseWithin(statement, since, Ref::PrizeMoney);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StatementSums)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
