#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "Scripts/Core/GameBoot.h"
#include "engine/Engine.h"
#include "engine/Net/HttpWebFetch.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

struct Arguments {
    bool headless = false;
    long frames = -1;  // run until stopped
    bool ok = true;
};

Arguments Parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--headless") {
            args.headless = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            std::string_view value = argv[++i];
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), args.frames);
            if (error != std::errc() || end != value.data() + value.size() || args.frames < 0) {
                args.ok = false;
            }
        } else {
            args.ok = false;
        }
    }
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args = Parse(argc, argv);
    if (!args.ok) {
        std::fputs("usage: tavrin [--headless] [--frames N]\n", stderr);
        return 2;
    }
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });

    Engine::Runtime runtime;
    // The game's downloads go over the runtime's HTTP client.
    Engine::WebFetch::Use(std::make_shared<Engine::HttpWebFetch>());
    if (!GameBoot::Boot(runtime))
        return 1;
    // Without a window the game runs on the fixed headless frame time. A run with a frame
    // count goes as fast as it can; an open-ended run keeps to the wall clock.
    const auto frameTime = std::chrono::duration<double>(runtime.FrameTime());
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; (args.frames < 0 || frame < args.frames) && !stopRequested; ++frame) {
        runtime.Step();
        if (args.frames < 0) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            std::this_thread::sleep_until(next);
        }
    }
    return 0;
}
