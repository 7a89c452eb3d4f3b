// Frames per second of a real 150-rider race drawn under SDL's offscreen driver (Mesa's
// software OpenGL): the game booted in a window, a race of the test map loaded through World
// with riders from the rider template (the rider model, its bikes and kits), rolled out and
// ridden for a few seconds, followed by the broadcast cameras. The start screen in the same
// window size is the anchor the race is read against.
// Run with TAVRIN_LOG_QUIET=1 to keep the log out of the figures.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "desktop/OffscreenRace.h"

namespace {

constexpr int Width = 1280, Height = 720;

void Frames(benchmark::State& state, Engine::Runtime& runtime, Engine::DesktopBackEnd& backEnd) {
    runtime.RunFrames(5);
    for (auto _ : state)
        runtime.Step();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawn"] = backEnd.LastFrame().renderers;
    state.counters["draws"] = backEnd.LastFrame().drawCalls;
}

void StartScreenWindow(benchmark::State& state) {
    OffscreenRace game;
    if (!game.Open(Width, Height) || !GameBoot::Boot(*game.runtime)) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    Frames(state, *game.runtime, *game.backEnd);
}
BENCHMARK(StartScreenWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// With TAVRIN_PICTURES_OUT=folder, the race's frame after the roll-out's first seconds is kept
// there as race150.png: always the same frame, so two builds' pictures can be compared.
void KeepPicture(OffscreenRace& game) {
    const char* folder = std::getenv("TAVRIN_PICTURES_OUT");
    if (folder == nullptr)
        return;
    game.backEnd->CaptureNextFrame();
    game.runtime->Step();
    if (auto picture = game.backEnd->TakeCapture())
        if (auto png = Engine::Png::Encode(*picture); png.Ok())
            std::ofstream(std::string(folder) + "/race150.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.Value().data()),
                       static_cast<std::streamsize>(png.Value().size()));
}

void Race150Window(benchmark::State& state) {
    OffscreenRace game;
    if (!game.Open(Width, Height) || !game.Load(25, 6)) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    World::Instance()->RollOut();
    // Past the roll-out's first seconds: the field is on the move and spread as it races.
    game.runtime->RunFrames(5 * 60);
    KeepPicture(game);
    Frames(state, *game.runtime, *game.backEnd);
}
BENCHMARK(Race150Window)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
