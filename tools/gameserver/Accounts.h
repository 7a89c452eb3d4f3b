#pragma once

#include <asio.hpp>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Scripts/Online/GameMessages.h"
#include "tools/gameserver/KeyCheck.h"
#include "tools/gameserver/PeerConnection.h"

namespace GameServer {

// The logins of one server (login or game): each Login is checked with the web service off
// the I/O thread, and one account holds one connection. A second login of the same account
// from another device sends the earlier connection a Sortie with the reason and closes it.
class Accounts {
public:
    Accounts(asio::io_context& io, asio::thread_pool& checks, const KeyCheck& keys,
             std::string sortieTarget);

    // Checks the login; `accepted` runs on the I/O thread once the key is good and the
    // connection still open. A refused login gets a Sortie and is closed.
    void Login(const std::shared_ptr<PeerConnection>& peer, const GameMessages::Login& login,
               std::function<void()> accepted);
    // Forgets the connection when it closes.
    void Closed(const PeerConnection& peer);
    std::shared_ptr<PeerConnection> Find(int userId) const;

private:
    asio::io_context& io;
    asio::thread_pool& checks;
    const KeyCheck& keys;
    const std::string sortieTarget;
    std::map<int, std::weak_ptr<PeerConnection>> online;
};

}  // namespace GameServer
