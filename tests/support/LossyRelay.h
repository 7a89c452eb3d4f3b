#pragma once

#include <cstdint>
#include <memory>

// A relay on loopback between game clients and a game server, as a poor network stands between
// them: it listens for TCP and UDP on one port, passes every TCP connection through to the
// server's port as it is, and passes datagrams both ways with some dropped and some delivered
// only after several that followed them. The relay runs on a thread of its own until it goes
// away; a connection whose far end closes is closed on the other side too.
class LossyRelay {
public:
    struct Faults {
        double drop = 0.2;     // the share of datagrams dropped
        double reorder = 0.2;  // the share held back and overtaken by later ones
        int overtakers = 6;    // how many later datagrams overtake one held back
        std::uint64_t seed = 1;
    };
    struct Counts {
        std::uint64_t passed = 0;
        std::uint64_t dropped = 0;
        std::uint64_t reordered = 0;
    };

    LossyRelay(int serverPort, Faults faults);
    ~LossyRelay();
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    // The port clients connect to, for TCP and UDP alike.
    int Port() const;
    // What became of the datagrams so far, both ways together.
    Counts DatagramCounts() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
