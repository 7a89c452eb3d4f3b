#pragma once

namespace Kelm {

// The player's online profile, exchanged with the game server.
struct OnlinePlayer {};

}  // namespace Kelm
