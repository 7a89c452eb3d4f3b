#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Engine {

// The client side of a Fitness Machine Control Point, as the standard asks for it:
// indications on before the first write, Request Control (0x00) before the first command,
// one procedure at a time, each ended by the machine's response (0x80, op code, result).
// Commands that come while control is being asked for or a response is awaited wait; a
// newer one replaces an older waiting one (they are set-points). Not thread-safe: its owner
// serialises the calls.
class FitnessMachineControl {
public:
    using Bytes = std::vector<std::uint8_t>;
    enum class State { NoControl, Requesting, Controlled, Refused };

    static constexpr std::uint8_t RequestControl = 0x00;
    static constexpr std::uint8_t ResponseCode = 0x80;
    static constexpr std::uint8_t Success = 0x01;
    static constexpr std::uint8_t ControlNotPermitted = 0x05;
    // A response that has not come after this many seconds is given up.
    static constexpr double ResponseTimeout = 3.0;

    struct Link {
        std::function<void()> enableIndications;
        std::function<void(const Bytes&)> write;
    };

    explicit FitnessMachineControl(Link link) : link(std::move(link)) {}

    void Write(const Bytes& command, double now);
    // An indication of the control point.
    void OnIndication(const Bytes& data);
    // The link went down: everything starts again on the next write.
    void Reset();

    State GetState() const { return state; }

private:
    void Send(const Bytes& bytes, double now);

    Link link;
    State state = State::NoControl;
    bool indicationsOn = false;
    bool awaiting = false;
    double sentAt = 0.0;
    double lastNow = 0.0;
    std::optional<Bytes> pending;
};

}  // namespace Engine
