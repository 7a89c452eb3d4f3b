#pragma once

#include <stdlib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "peers/GameServerPeer.h"
#include "peers/WebServicePeer.h"
#include "support/TempDir.h"
#include "world/BootedGame.h"

// The real web service and game server on loopback with temporary data, and the booted game
// that talks to them: one of each for a test suite (`Suite` keeps each suite's own).
template <class Suite>
struct OnlinePeers {
    static inline std::unique_ptr<TempDir> serviceData, serverData;
    static inline std::unique_ptr<WebServicePeer> service;
    static inline std::unique_ptr<GameServerPeer> server;
    static inline std::unique_ptr<Engine::Runtime> game;
    static inline bool booted = false;

    // Starts the service, the game server with `serverArgs` on any free ports, and boots the
    // game to its start menu with the service as its web service; false when it did not boot.
    static bool StartPeers(std::vector<std::string> serverArgs) {
        serviceData = std::make_unique<TempDir>("tavrin-service");
        serverData = std::make_unique<TempDir>("tavrin-gameserver");
        service = std::make_unique<WebServicePeer>(serviceData->Path());
        server = std::make_unique<GameServerPeer>(serverData->Path(), service->BaseUrl(), 0, 0,
                                                  std::move(serverArgs));
        game = std::make_unique<Engine::Runtime>();
        booted = BootToStartMenu(*game);
        if (booted)
            setenv("TAVRIN_WEB_URL", service->BaseUrl().c_str(), 1);
        return booted;
    }

    // The game first, then the peers it talked to.
    static void StopPeers() {
        game.reset();
        server.reset();
        service.reset();
        unsetenv("TAVRIN_WEB_URL");
    }
};
