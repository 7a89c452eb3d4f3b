// The in-race riders list in a 150-rider race on the test map, followed as the team car with
// the list showing every rider: one re-sort and refresh of the list (what it does once a
// second) against the whole race frame of the same run, which is the anchor.
// Run with TAVRIN_LOG_QUIET=1 to keep the log out of the figures.
#include <benchmark/benchmark.h>

#include <memory>

#include "support/RaceField.h"

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameMenu.h"
#include "Scripts/UI/Menus/UIIngameRidersMenu.h"
#include "Scripts/World/Session.h"
#include "engine/Engine.h"

namespace {

constexpr int Riders = 150;
constexpr int WarmUpFrames = 60 * 20;  // past the roll-out: every rider has a row

// The race with the in-race screen up and the list showing every rider.
struct ListedRace : RaceField {
    ListedRace() : RaceField(Riders, 0) {
        if (GameUI* ui = GameUI::Instance())
            ui->ShowMenuImmediate(UIIngameMenu::MenuName);
        runtime.RunFrames(WarmUpFrames);
        if (UIIngameRidersMenu* list = UIIngameRidersMenu::Instance())
            list->SetFilter(RidersMenuFilter::All);
    }
};

ListedRace& Race() {
    static ListedRace race;
    return race;
}

// The anchor: one whole frame of the race, the list's own per-frame step included.
void RaceFrame(benchmark::State& state) {
    ListedRace& race = Race();
    for (auto _ : state)
        race.runtime.Step();
    state.counters["riders"] = static_cast<double>(race.session->players.size());
}
BENCHMARK(RaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

// One re-sort, filter and refresh of every row.
void RidersListRefresh(benchmark::State& state) {
    ListedRace& race = Race();
    UIIngameRidersMenu* list = UIIngameRidersMenu::Instance();
    if (list == nullptr) {
        state.SkipWithError("no riders list");
        return;
    }
    for (auto _ : state)
        list->UpdateUIItems();
    state.counters["rows"] = static_cast<double>(list->RowCount());
    state.counters["shown"] = static_cast<double>(list->uiItemsSimplexSortedShowingOnly.size());
    benchmark::DoNotOptimize(race.session);
}
BENCHMARK(RidersListRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
