// Cost of the kit designer's paint tools on a garment-sized surface, each beside a plain loop
// that writes the same pixels, so the tools' own overhead shows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Scripts/Presentation/PaintCanvas.h"

namespace {

using Kelm::Draw::PaintCanvas;

constexpr int Size = 512;
const Engine::Color32 White{255, 255, 255, 255};
const Engine::Color32 Red{255, 0, 0, 255};
const Engine::Color32 Blue{0, 0, 255, 255};

// A flood fill of an empty surface: every pixel is reached.
void FillWholeSurface(benchmark::State& state) {
    PaintCanvas canvas(Size, Size, White);
    bool red = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas.FillAt(Size / 2, Size / 2, red ? Red : Blue));
        red = !red;
    }
    state.SetItemsProcessed(state.iterations() * Size * Size);
}
BENCHMARK(FillWholeSurface)->Unit(benchmark::kMillisecond);

// The same pixels set by a plain loop over a copy, as the fill works on one.
void FillPlainLoop(benchmark::State& state) {
    PaintCanvas canvas(Size, Size, White);
    bool red = true;
    for (auto _ : state) {
        std::vector<Engine::Color32> pixels = canvas.Pixels();
        const Engine::Color32 colour = red ? Red : Blue;
        for (Engine::Color32& pixel : pixels)
            pixel = colour;
        canvas.SetPixels(pixels);
        benchmark::DoNotOptimize(canvas.Pixels().data());
        red = !red;
    }
    state.SetItemsProcessed(state.iterations() * Size * Size);
}
BENCHMARK(FillPlainLoop)->Unit(benchmark::kMillisecond);

// The points of a free-hand stroke across the surface, one a frame.
std::vector<Engine::Vector2> StrokePoints() {
    std::vector<Engine::Vector2> points;
    for (int i = 0; i < 100; ++i) {
        const float t = static_cast<float>(i) / 99.0f;
        points.emplace_back(20 + t * (Size - 40), -Size / 2.0f + std::sin(t * 6.28f) * 150);
    }
    return points;
}

// A 100-point stroke of width 10 as the surface draws it: a disc at each point and a thick
// line from the last.
void Stroke100(benchmark::State& state) {
    PaintCanvas canvas(Size, Size, White);
    const std::vector<Engine::Vector2> points = StrokePoints();
    for (auto _ : state) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            canvas.DrawCircle(points[i], 10, Red);
            if (i > 0)
                canvas.DrawThickLine(points[i - 1], points[i], 10, Red);
        }
        benchmark::DoNotOptimize(canvas.Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}
BENCHMARK(Stroke100)->Unit(benchmark::kMicrosecond);

// The pixels that stroke paints, written by a plain loop.
void StrokePlainLoop(benchmark::State& state) {
    PaintCanvas reference(Size, Size, White);
    const std::vector<Engine::Vector2> points = StrokePoints();
    for (std::size_t i = 0; i < points.size(); ++i) {
        reference.DrawCircle(points[i], 10, Red);
        if (i > 0)
            reference.DrawThickLine(points[i - 1], points[i], 10, Red);
    }
    std::vector<std::size_t> painted;
    for (std::size_t i = 0; i < reference.Pixels().size(); ++i)
        if (reference.Pixels()[i] == Red)
            painted.push_back(i);
    std::vector<Engine::Color32> pixels(static_cast<std::size_t>(Size) * Size, White);
    for (auto _ : state) {
        for (std::size_t index : painted)
            pixels[index] = Red;
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}
BENCHMARK(StrokePlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
