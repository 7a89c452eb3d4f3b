#pragma once

#include "Scripts/World/Session.h"

// One pass of the session's worker over its riders: each rider's worker step once, in the
// order of the session's published course order. It reads only what the riders publish, so
// it runs on the worker thread or, in a deterministic run, on the main thread between frames.
class RiderWorkerStep {
public:
    // Steps every rider of `riders` that still exists. An exception from a rider's step ends
    // the pass there and reaches the caller (the session worker logs it); the next pass starts
    // again from the first rider. Returns how many riders were stepped.
    static int Run(const Kelm::Session& session, const Kelm::Session::PlayerList& riders);
    // The riders of the session's published course order.
    static int Run(const Kelm::Session& session);
};
