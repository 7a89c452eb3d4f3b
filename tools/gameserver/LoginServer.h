#pragma once

#include <asio.hpp>
#include <memory>

#include "tools/gameserver/Accounts.h"
#include "tools/gameserver/KitShop.h"
#include "tools/gameserver/PeerConnection.h"
#include "tools/gameserver/ServerSetup.h"

namespace GameServer {

// The login server: the player's online profile, the event calendar and its entries, the
// free-ride advertisement, news and friends. Nothing but Login is answered before a login
// has been checked.
class LoginServer {
public:
    LoginServer(ServerSetup& setup, const asio::ip::tcp::endpoint& where);
    int Port() const { return acceptor.local_endpoint().port(); }
    void Stop();

private:
    void Accept();
    void Handle(PeerConnection& peer, const GameFrame& frame);
    void Welcome(PeerConnection& peer);
    void ReplayHeld(PeerConnection& peer);
    void SavePlayer(PeerConnection& peer, const GameFrame& frame);
    void JoinEvent(PeerConnection& peer, int eventId);
    void Purchase(PeerConnection& peer, const std::string& itemId);
    Kelm::OnlinePlayer ProfileOf(int userId);

    ServerSetup& setup;
    asio::ip::tcp::acceptor acceptor;
    Accounts accounts;
    KitShop shop;
    int nextId = 1;
};

}  // namespace GameServer
