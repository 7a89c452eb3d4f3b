#pragma once

#include <httplib.h>

#include <chrono>

namespace WebService {

// The HTTP server with a deadline on each connection: a client has RequestTimeout to send
// its request line and headers, plus one second for every MinBytesPerSecond of body it
// sends, and as long to take the reply. A slow or silent client is cut off then, so it holds
// a connection thread for a bounded time and never the service's workers.
class GuardedServer : public httplib::Server {
public:
    static constexpr std::size_t MinBytesPerSecond = 64 * 1024;

    void SetRequestTimeout(std::chrono::milliseconds timeout) { requestTimeout = timeout; }

private:
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds requestTimeout{10000};
};

}  // namespace WebService
