#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Net/FormEncoding.h"

namespace Engine {
class HttpRequest;
}

// The callback of every web request: success, the HTTP status (408 for a time-out) and the
// reply body.
using ReqDeligate = std::function<void(bool result, std::int64_t responseCode, std::string data)>;

// Form fields in the order they were added.
using WebForm = Engine::FormFields;

// Web requests to the web service. Each call returns a routine that the caller runs on one of
// its components: it sends the request, looks at it once per frame and calls back exactly
// once, with the reply or with the time-out counted on the game clock. Destroying the
// component abandons the request without a callback.
class GameServerClient {
public:
    // Told the received and the announced byte counts while a reply comes in (the count
    // announced is 0 while unknown).
    using ProgressDelegate = std::function<void(std::uint64_t received, std::uint64_t expected)>;

    // The reply that the time-out reports, and the status it carries.
    static constexpr std::int64_t TimeoutStatus = 408;
    static constexpr const char* TimeoutText = "Request Timed Out";

    static Engine::Routine PostURL(std::string url, WebForm form, ReqDeligate callback,
                                   float timeout, ProgressDelegate progress = {});
    static Engine::Routine GetURL(std::string url, ReqDeligate callback, float timeout);

private:
    static Engine::Routine Run(const char* method, std::shared_ptr<Engine::HttpRequest> request,
                               ReqDeligate callback, float timeout, ProgressDelegate progress);
};
