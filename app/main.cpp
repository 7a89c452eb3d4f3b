#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "Scripts/Core/GameBoot.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "engine/Net/HttpWebFetch.h"
#include "engine/Services/FileSystem.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

struct Arguments {
    bool headless = false;
    long frames = -1;  // run until stopped
    std::string screenshot;
    bool help = false;
    bool ok = true;
};

constexpr const char* Usage =
    "usage: tavrin [--headless] [--frames N] [--screenshot FILE.png]\n"
    "  --headless           run without a window, even when a display is there\n"
    "  --frames N           run N frames on the fixed frame time, then exit\n"
    "  --screenshot FILE    draw frames in a window (10 unless --frames says) and write the\n"
    "                       last one as a PNG; exits 3 when no OpenGL can be had\n"
    "  --help               print this and exit\n"
    "environment:\n"
    "  TAVRIN_WEB_URL       the web service's base address, http:// or https:// without a\n"
    "                       trailing slash (default http://127.0.0.1:8080)\n"
    "  TAVRIN_LOGIN_SERVER  the login server of online play, HOST:PORT (./run.sh starts one)\n"
    "  TAVRIN_DATA_DIR      the persistent data folder (default $XDG_DATA_HOME/tavrin or\n"
    "                       ~/.local/share/tavrin)\n"
    "  TAVRIN_CONTENT_DIR   the built-in content folder (default the repository's content/)\n"
    "  TAVRIN_BLUETOOTH     the trainer link: simulated, bluez or off (default both)\n"
    "  TAVRIN_LOG_QUIET=1   no log output\n"
    "  SDL_VIDEODRIVER      offscreen draws without a display\n";

Arguments Parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help") {
            args.help = true;
        } else if (arg == "--headless") {
            args.headless = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            std::string_view value = argv[++i];
            auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), args.frames);
            if (error != std::errc() || end != value.data() + value.size() || args.frames < 0) {
                args.ok = false;
            }
        } else if (arg == "--screenshot" && i + 1 < argc && *argv[i + 1] != '\0') {
            args.screenshot = argv[++i];
        } else {
            args.ok = false;
        }
    }
    // A screenshot needs a window and at least one frame to capture.
    if (!args.screenshot.empty() && (args.headless || args.frames == 0))
        args.ok = false;
    return args;
}

bool WriteScreenshot(Engine::DesktopBackEnd& backEnd, const std::string& file) {
    auto image = backEnd.TakeCapture();
    if (!image) {
        std::fputs("tavrin: no frame was drawn for the screenshot\n", stderr);
        return false;
    }
    auto png = Engine::Png::Encode(*image);
    if (!png) {
        std::fprintf(stderr, "tavrin: screenshot not encoded: %s\n", png.Error().c_str());
        return false;
    }
    auto written = Engine::FileSystem::WriteFile(file, png.Value());
    if (!written) {
        std::fprintf(stderr, "tavrin: screenshot not written: %s\n", written.Error().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args = Parse(argc, argv);
    if (args.help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (!args.ok) {
        std::fputs(Usage, stderr);
        return 2;
    }
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });

    Engine::Runtime runtime;
    // The game's downloads go over the runtime's HTTP client.
    Engine::WebFetch::Use(std::make_shared<Engine::HttpWebFetch>());
    std::unique_ptr<Engine::DesktopBackEnd> window;
    const bool wantScreenshot = !args.screenshot.empty();
    if (wantScreenshot || (!args.headless && Engine::DesktopWindow::DisplayAvailable())) {
        Engine::DesktopBackEnd::Options options;
        // A screenshot is drawn as fast as it can be, with no sound.
        options.window.vsync = !wantScreenshot;
        options.audio = !wantScreenshot;
        // An open-ended run is the player's: frames are paced. Runs with a frame count go
        // as fast as they can.
        options.framePacing = args.frames < 0 && !wantScreenshot;
        std::string error;
        window = Engine::DesktopBackEnd::Start(runtime, options, error);
        if (!window) {
            if (wantScreenshot) {
                std::fprintf(stderr, "tavrin: no window for the screenshot: %s\n", error.c_str());
                return 3;
            }
            Engine::Log::Warning("No window ({}); running headless", error);
        }
    }
    if (wantScreenshot && args.frames < 0)
        args.frames = 10;

    if (!GameBoot::Boot(runtime))
        return 1;
    // Runs with a frame count draw frames of the fixed frame time and go as fast as they can,
    // so they are the same every time. An open-ended run keeps to the wall clock: headless it
    // sleeps out the fixed frame time, in a window it draws by the time that really passed.
    // Either way the simulation moves in frames of the fixed frame time, several per drawn
    // frame when the ride is fast-forwarded.
    const auto frameTime = std::chrono::duration<double>(runtime.FrameTime());
    auto next = std::chrono::steady_clock::now();
    auto last = next;
    for (long frame = 0; (args.frames < 0 || frame < args.frames) && !stopRequested; ++frame) {
        if (wantScreenshot && frame + 1 == args.frames)
            window->CaptureNextFrame();
        if (args.frames >= 0) {
            runtime.Advance(runtime.FrameTime());
        } else if (window) {
            auto now = std::chrono::steady_clock::now();
            runtime.Advance(std::chrono::duration<float>(now - last).count());
            last = now;
        } else {
            runtime.Advance(runtime.FrameTime());
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            std::this_thread::sleep_until(next);
        }
        if ((window && window->CloseRequested()) || runtime.QuitRequested())
            break;
    }
    if (wantScreenshot && !WriteScreenshot(*window, args.screenshot))
        return 1;
    return 0;
}
