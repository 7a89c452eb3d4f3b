#pragma once

#include <functional>
#include <string>

namespace Kelm {
class KitItem;
}

// What the in-game store needs of the game-server client for an online purchase. The
// game-server hub implements it and registers itself while it lives; until then there is
// no client and an online purchase cannot be sent.
class OnlineStoreClient {
public:
    virtual ~OnlineStoreClient() = default;

    // Sends the purchase of the item to the game server; the server decides.
    virtual void SendPurchaseItem(const Kelm::KitItem& kitItem) = 0;
    // The one listener of a named event, replacing an earlier one ("ItemPurchased").
    virtual void SetEventListener(const std::string& eventName, std::function<void()> action) = 0;

    // The registered client, or null.
    static OnlineStoreClient* Current() { return current; }
    static void Register(OnlineStoreClient* client) { current = client; }
    static void Unregister(OnlineStoreClient* client) {
        if (current == client) {
            current = nullptr;
        }
    }

private:
    static inline OnlineStoreClient* current = nullptr;
};
