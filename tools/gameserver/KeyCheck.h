#pragma once

#include <optional>
#include <string>

namespace GameServer {

// Asks the web service whether an auth key is live and belongs to the e-mail: the same keys
// the web login hands out, checked where they are kept, never taken on the client's word.
// Blocking; the servers call it off their I/O thread.
class KeyCheck {
public:
    explicit KeyCheck(std::string webUrl);

    // The account's id, or none for a refused key or an unreachable service (with the reason).
    struct Outcome {
        std::optional<int> userId;
        std::string refusal;
    };
    Outcome Check(const std::string& email, const std::string& authKey) const;

private:
    std::string webUrl;
};

}  // namespace GameServer
