#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Engine {

// The client side of a Fitness Machine Control Point, as the standard asks for it:
// indications on before the first write, Request Control (0x00) before the first command,
// one procedure at a time, each ended by the machine's response (0x80, the op code it
// answers, result). A response counts only for the procedure whose op code it echoes. A
// procedure not answered within ResponseTimeout is sent again, at most MaxAttempts times in
// all, and then given up; control is then asked for again with the next command. A machine
// that takes control away (result 0x05 to a command) is asked for it again once and gets
// that command again. Commands that come while a procedure runs wait; a newer one replaces
// an older waiting one (they are set-points). Not thread-safe: its owner serialises the
// calls.
class FitnessMachineControl {
public:
    using Bytes = std::vector<std::uint8_t>;
    enum class State { NoControl, Requesting, Controlled, Refused, Unanswered };

    static constexpr std::uint8_t RequestControl = 0x00;
    static constexpr std::uint8_t ResponseCode = 0x80;
    static constexpr std::uint8_t Success = 0x01;
    static constexpr std::uint8_t ControlNotPermitted = 0x05;
    // Seconds a procedure waits for its response before it is sent again.
    static constexpr double ResponseTimeout = 2.0;
    // Sends of one procedure, the first included.
    static constexpr int MaxAttempts = 3;

    struct Link {
        std::function<void()> enableIndications;
        std::function<void(const Bytes&)> write;
    };

    explicit FitnessMachineControl(Link link) : link(std::move(link)) {}

    void Write(const Bytes& command, double now);
    // An indication of the control point.
    void OnIndication(const Bytes& data);
    // Time goes on: a procedure past its time-out is sent again or given up.
    void Poll(double now);
    // The link went down: everything starts again on the next write.
    void Reset();

    State GetState() const { return state; }
    // Sends of the procedure in progress, 0 when none runs.
    int Attempts() const { return awaiting ? attempts : 0; }

private:
    void Send(Bytes bytes, double now);
    void SendPending(double now);

    Link link;
    State state = State::NoControl;
    bool indicationsOn = false;
    bool awaiting = false;
    Bytes inFlight;
    int attempts = 0;
    double sentAt = 0.0;
    double lastNow = 0.0;
    // Control was taken away during the command in flight and is being asked for again.
    bool regaining = false;
    std::optional<Bytes> pending;
};

}  // namespace Engine
