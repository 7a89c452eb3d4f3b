#pragma once

#include <cstddef>
#include <memory>

#include "engine/Net/HttpRequest.h"

namespace Engine {

struct HttpClientCore;

// Runs HTTP requests on libcurl's multi interface without a thread of its own: Send starts a
// request and Poll, called once per frame on the main thread, moves every transfer on
// without blocking and finishes the requests whose replies are complete. The runtime owns
// one (Runtime::Http) and polls it at the start of every frame.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request (once; a request already sent is left as it is).
    void Send(const std::shared_ptr<HttpRequest>& request);
    // Moves the transfers on; never blocks. now is the clock request time-outs count on
    // (the runtime passes its game clock, so they wait while the game is paused).
    void Poll(double now);
    // For programs without a frame loop: waits up to timeoutMs for network activity, then
    // polls on the wall clock.
    void WaitAndPoll(int timeoutMs);
    std::size_t InFlight() const;

private:
    std::shared_ptr<HttpClientCore> core;
    double lastPoll = 0;
};

}  // namespace Engine
