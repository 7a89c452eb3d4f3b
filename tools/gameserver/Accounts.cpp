/*
 * Settles which connection speaks for an account. A Login is checked on the checks pool, so a slow
 * answer does not hold up the I/O context, and the outcome is posted back there to change the peer
 * and the online map. The newest accepted connection replaces the earlier one. loginPending spans
 * the check and keeps a repeated Login from starting another.
 */
#include "tools/gameserver/Accounts.h"

#include "engine/Core/Log.h"

namespace GameServer {

Accounts::Accounts(asio::io_context& io, asio::thread_pool& checks, const KeyCheck& keys,
                   std::string sortieTarget)
    : io(io), checks(checks), keys(keys), sortieTarget(std::move(sortieTarget)) {}

void Accounts::Login(const std::shared_ptr<PeerConnection>& peer, const GameMessages::Login& login,
                     std::function<void()> accepted) {
    if (peer->userId != 0 || peer->loginPending) {
        return;  // logged in already; a repeated Login changes nothing
    }
    peer->loginPending = true;
    asio::post(checks, [this, weak = std::weak_ptr(peer), login, accepted = std::move(accepted)] {
        const KeyCheck::Outcome outcome = keys.Check(login.username, login.authKey);
        asio::post(io, [this, weak, login, outcome, accepted] {
            // The connection may have closed during the check; then nothing is recorded and
            // accepted does not run.
            const auto peer = weak.lock();
            if (!peer || !peer->Open()) {
                return;
            }
            peer->loginPending = false;
            if (!outcome.userId) {
                // The key is not named in the log, only the connection and the reason.
                Engine::Log::Info("{} login of connection {} refused: {}", sortieTarget, peer->Id(),
                                  outcome.refusal);
                peer->Send(GameMessage::Sortie,
                           GameMessages::Sortie{sortieTarget, outcome.refusal}.Encode());
                peer->held.clear();
                peer->CloseAfterSending();
                return;
            }
            if (const auto earlier = Find(*outcome.userId); earlier && earlier != peer) {
                // The same device gets an empty reason, but its earlier connection is closed all
                // the same.
                const bool sameDevice = earlier->deviceId == login.deviceId;
                earlier->Send(
                    GameMessage::Sortie,
                    GameMessages::Sortie{sortieTarget,
                                         sameDevice ? "" : "You have logged in on another device."}
                        .Encode());
                earlier->userId = 0;  // its close no longer speaks for the account
                earlier->CloseAfterSending();
            }
            peer->userId = *outcome.userId;
            peer->email = login.username;
            peer->deviceId = login.deviceId;
            online[peer->userId] = peer;
            accepted();
        });
    });
}

void Accounts::Closed(const PeerConnection& peer) {
    if (peer.userId == 0) {
        return;
    }
    const auto found = online.find(peer.userId);
    // Only the connection on record may erase the entry; one that was replaced must not take its
    // successor offline when it closes.
    if (found != online.end() && found->second.lock().get() == &peer) {
        online.erase(found);
    }
}

std::shared_ptr<PeerConnection> Accounts::Find(int userId) const {
    // An entry whose connection is gone locks to null, so callers see the same as for an account
    // that is not online.
    const auto found = online.find(userId);
    return found == online.end() ? nullptr : found->second.lock();
}

}  // namespace GameServer
