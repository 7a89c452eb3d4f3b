#pragma once

#include <asio.hpp>
#include <string>

#include "tools/gameserver/KeyCheck.h"
#include "tools/gameserver/OnlineStorage.h"

namespace GameServer {

// What both servers share: the one I/O thread's context, the pool the key checks run on,
// the storage and where the game server can be reached.
struct ServerSetup {
    asio::io_context& io;
    asio::thread_pool& checks;
    OnlineStorage& storage;
    const KeyCheck& keys;
    std::string gameHost;
    int gamePort = 0;
    std::string contentDir;
    // The online balance a new profile starts with.
    int startKredos = 0;
    // Every event finishes after this many world units instead of its route's length (0).
    float courseLength = 0;
};

}  // namespace GameServer
