#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"

// The callback of every web request: success, the HTTP status (408 for a time-out) and the
// reply body.
using ReqDeligate = std::function<void(bool result, std::int64_t responseCode, std::string data)>;

// Form fields in the order they were added.
using WebForm = std::vector<std::pair<std::string, std::string>>;

// Web requests to the web service. No HTTP client is wired in yet: every request reports
// the failure "web requests are not available" (status 0, no reply) through its callback.
class GameServerClient {
public:
    static Engine::Routine PostURL(std::string url, WebForm form, ReqDeligate callback,
                                   float timeout);
};
