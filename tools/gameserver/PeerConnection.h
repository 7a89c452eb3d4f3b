#pragma once

#include <array>
#include <asio.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Online/GameFrame.h"

namespace GameServer {

// One client's TCP connection to a server: frames in, frames out. Runs on the server's one
// I/O thread. A malformed stream (a negative or oversized length), a flood (more frames in a
// second than the limit) or the peer closing ends it; the owner hears of it once through
// onClosed. Frames go out whole and in order.
class PeerConnection : public std::enable_shared_from_this<PeerConnection> {
public:
    // Frames one client may send in one second; readings four times a second and the odd
    // request stay far below it.
    static constexpr int MaxFramesPerSecond = 200;

    using FrameHandler = std::function<void(PeerConnection&, const GameFrame&)>;
    using ClosedHandler = std::function<void(PeerConnection&, const std::string& why)>;

    PeerConnection(asio::ip::tcp::socket socket, int id);

    void Start(FrameHandler onFrame, ClosedHandler onClosed);
    void Send(GameMessage type, const Bytes& payload);
    // Sends what is queued, then closes.
    void CloseAfterSending();
    void Close(const std::string& why);

    int Id() const { return id; }
    bool Open() const { return open; }
    asio::ip::address Address() const { return address; }

    // What the servers keep about the client once it has logged in.
    int userId = 0;
    std::string email;
    std::string deviceId;
    // While its Login is being checked, what the client sends next waits here (up to a bound)
    // and is handled once the login is accepted.
    static constexpr std::size_t MaxHeldFrames = 64;
    bool loginPending = false;
    std::vector<GameFrame> held;
    // True when the frame was held (or the connection closed for holding too many).
    bool HoldWhileLoginPending(const GameFrame& frame);
    std::vector<GameFrame> TakeHeld() {
        std::vector<GameFrame> taken;
        taken.swap(held);
        return taken;
    }

private:
    void Read();
    void Write();

    asio::ip::tcp::socket socket;
    const int id;
    asio::ip::address address;
    FrameSplitter splitter;
    std::array<std::uint8_t, 4096> buffer{};
    std::deque<Bytes> writes;
    FrameHandler onFrame;
    ClosedHandler onClosed;
    bool open = true;
    bool closing = false;
    std::chrono::steady_clock::time_point windowStart = std::chrono::steady_clock::now();
    int framesInWindow = 0;
};

}  // namespace GameServer
