#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "RaceSimOptions.h"
#include "RaceWatch.h"
#include "engine/Engine.h"

class TempDir;
namespace Engine {
class DesktopBackEnd;
}

class Vendor;
class World;
namespace Kelm {
class Race;
class Route;
class Rider;
class SessionRacing;
class SessionResult;
}  // namespace Kelm

// One seeded race, headless: a booted game, generated teams, the race from the line-up to the
// podium and back to the start menu, and its report.
class RaceSim {
public:
    // Exit codes of the program.
    static constexpr int Ok = 0;
    static constexpr int Failed = 1;
    static constexpr int BadOption = 2;
    // The route file is missing, unreadable, not a route or of another map than the race's.
    static constexpr int BadRouteFile = 3;
    // The window could not be opened (no OpenGL here).
    static constexpr int NoWindow = 4;

    explicit RaceSim(RaceSimOptions options);
    ~RaceSim();

    // Runs the race and writes the finishing table, the race's summary line, the timing line
    // and the state hash to `out`, and what went wrong to `err`.
    int Run(std::ostream& out, std::ostream& err);

    // The race up to its roll-out, for benches that time its frames: booted, the field on
    // the line and rolled out. Ok, or the exit code of what went wrong.
    int StartRace(std::ostream& err);
    // One frame at the fixed frame time; the pool's work of the previous frame is done
    // first, so it always lands in the same frame.
    void Frame();
    // `count` frames of the fixed frame time as the game's loop draws them at the current
    // time scale: several a drawn frame when fast-forwarded.
    void Frames(int count);
    Engine::Runtime& Runtime() { return *runtime; }
    const std::shared_ptr<Kelm::SessionRacing>& Session() const { return session; }

private:
    bool FramesUntil(const std::function<bool()>& condition, int maxFrames);
    bool Boot(std::ostream& err);
    bool OpenWindow(std::ostream& err);
    std::shared_ptr<Kelm::Race> PickRace(std::ostream& err);
    std::vector<std::shared_ptr<Kelm::Rider>> MakeField();
    void RideToTheEnd();
    bool LeaveThroughThePodium(std::ostream& err);
    RaceSummary Summarize(const std::vector<Kelm::SessionResult>& rows) const;
    // The simulated seconds a race may take before it is ended where it stands.
    double TimeLimit(const Kelm::SessionRacing& session) const;

    RaceSimOptions options;
    std::shared_ptr<Kelm::Route> fileRoute;  // the route of --route-file, once read
    bool routeFileRefused = false;
    std::unique_ptr<TempDir> dataDir;
    std::unique_ptr<Engine::Runtime> runtime;
    // Declared after the runtime it draws, so it closes first.
    std::unique_ptr<Engine::DesktopBackEnd> window;
    std::shared_ptr<Kelm::SessionRacing> session;
    std::vector<std::shared_ptr<Kelm::Rider>> field;
    RaceWatch watch;
    Vendor* store = nullptr;
    World* world = nullptr;
    // The ride from the roll-out to its end: race seconds, wall seconds and frames.
    double simulated = 0;
    double wallSeconds = 0;
    std::int64_t frames = 0;
    std::int64_t drawnFrames = 0;
    std::int64_t advances = 0;  // drawn frames since boot
    // Wall seconds outside the ride: booting and loading up to the roll-out, and the podium
    // with the unloading back to the start menu.
    double loadSeconds = 0;
    double leaveSeconds = 0;
};
