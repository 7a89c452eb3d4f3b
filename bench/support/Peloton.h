#pragma once

#include <memory>

#include "Scripts/World/Session.h"
#include "engine/Engine.h"

// A booted game on the test map with computer riders rolled out across its longer roads,
// every one placing its body on the road with raycasts as visible riders do. With no riders it is
// the booted game alone, the figure the rider benches subtract.
struct Peloton {
    Engine::Runtime runtime;
    // The training session the riders ride in, when asked for: its sorted list, in spawn
    // order, is what the worker step walks.
    std::shared_ptr<Kelm::Session> session;
    Kelm::Session::PlayerList riders;

    explicit Peloton(int riderCount, bool inSession = false);

    // Frames in one simulated second at the runtime's fixed frame.
    int FramesPerSecond() const;
};
