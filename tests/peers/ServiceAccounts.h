#pragma once

#include <string>
#include <utility>

namespace Engine {
class Runtime;
}

// A new account on the web service at `baseUrl`, registered and logged in there through the
// game's own web requests on the booted game: its user id and login key (0 and "" when the
// service did not answer).
std::pair<int, std::string> EnrolOnWebService(Engine::Runtime& game, const std::string& baseUrl,
                                              const std::string& email,
                                              const std::string& firstName);
