// Cost of parsing rich-text markup, for ordinary labels and for text shaped to be slow
// (many '<' with no '>' after them, a deep stack of colours).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/UI/RichText.h"

namespace {

void Label(benchmark::State& state) {
    const std::string markup = "<b>Stage 3</b> <color=#FFD700>1h02'03\"</color> <i>+0:12</i>";
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::RichText::Parse(markup));
}
BENCHMARK(Label);

void OpenBrackets(benchmark::State& state) {
    const std::string markup(static_cast<std::size_t>(state.range(0)), '<');
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::RichText::Parse(markup));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OpenBrackets)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

void ColourStack(benchmark::State& state) {
    std::string markup;
    while (markup.size() < static_cast<std::size_t>(state.range(0)))
        markup += "<color=#00FF00>x";
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::RichText::Parse(markup));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ColourStack)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
