/*
 * Handles buying kit in two ways: online for the player's profile, and in the career for a team.
 * Both check the request, put it to the player, and finish in a callback that checks again, since
 * the balance or inventory may change in the meantime. The online way only sends a request and
 * leaves the settlement to the server. The career way charges the team, adds the item and saves
 * before it reports back.
 */
#include "Scripts/Content/GameStore.h"

#include <algorithm>
#include <string>

#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/FrontEndScreens.h"
#include "Scripts/Core/PlayerDialogs.h"
#include "Scripts/Core/RideContext.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineStoreClient.h"
#include "engine/Core/Log.h"
#include "engine/Services/NumberFormat.h"

namespace Kelm {

namespace {

std::string Kredos(long long amount) {
    return Engine::NumberFormat::Format(amount, "N0");
}

// Without a dialog the message goes to the log, so the reason for a refusal is still recorded.
void Notice(const std::string& message) {
    if (PlayerDialogs* ui = PlayerDialogs::Main()) {
        ui->Notice(message);
    } else {
        Engine::Log::Warning("{}", message);
    }
}

bool Holds(const std::vector<std::string>& inventory, const std::string& id) {
    return std::find(inventory.begin(), inventory.end(), id) != inventory.end();
}

// No ride context counts as the campaign, which selects the per-rider quantity and skips the
// online rank rule.
GameMode CurrentMode() {
    const RideContext* ride = RideContext::Instance();
    return ride ? ride->Mode() : GameMode::Campaign;
}

}  // namespace

int GameStore::CareerQuantity(const Team& team) {
    const auto riders = team.Riders().size();
    // Two pieces per rider, so 8 riders need 16. A team without riders, or another mode, gets 1,
    // which keeps the price from becoming 0 through an empty roster.
    if (CurrentMode() == GameMode::Campaign && riders > 0) {
        return ClampToInt(2 * static_cast<long long>(riders));
    }
    return 1;
}

void GameStore::BuyKitItem(const std::shared_ptr<KitItem>& kitItem,
                           const std::shared_ptr<PlayerData>&, bool,
                           OnItemPurchased onItemPurchased) {
    Vendor* store = Vendor::Instance();
    if (!kitItem || store == nullptr || !store->myOnlinePlayer) {
        Engine::Log::Error("No online profile to buy the item for");
        return;
    }
    const auto profile = store->myOnlinePlayer;
    // Ownership is tested before rank and balance, so a player who has the item is not told to
    // earn more for it.
    if (Holds(profile->inventory, kitItem->id)) {
        Notice("You already have this item");
        return;
    }
    // Rank matters only in multiplayer, and a rank equal to the item's is enough.
    if (CurrentMode() == GameMode::Multiplayer && profile->Rank() < kitItem->rank) {
        Notice("You must be at rank " + std::to_string(kitItem->rank) +
               " or more to unlock this item.");
        return;
    }
    if (profile->kredos < kitItem->cost) {
        // The shortfall is computed in 64 bits: a cost of 500 with a balance of 120 reports 380.
        Notice("You need €" + Kredos(static_cast<long long>(kitItem->cost) - profile->kredos) +
               " more kredos to buy this item");
        return;
    }
    PlayerDialogs* ui = PlayerDialogs::Main();
    if (ui == nullptr) {
        Engine::Log::Error("No dialog to confirm the purchase of {}", kitItem->name);
        return;
    }
    // The callback keeps its own reference to the item, which therefore stays alive until the
    // player answers.
    ui->Confirm("Buy " + kitItem->name + " for €" + Kredos(kitItem->cost) + " kredos?",
                [kitItem, onItemPurchased = std::move(onItemPurchased)] {
                    ConfirmOnlinePurchase(kitItem, onItemPurchased);
                });
}

void GameStore::ConfirmOnlinePurchase(const std::shared_ptr<KitItem>& kitItem,
                                      const OnItemPurchased& onItemPurchased) {
    const Vendor* store = Vendor::Instance();
    // The balance may have dropped while the question was open.
    if (!kitItem || store == nullptr || !store->myOnlinePlayer ||
        store->myOnlinePlayer->kredos < kitItem->cost) {
        // Ends silently, without a notice and without calling onItemPurchased.
        return;
    }
    OnlineStoreClient* client = OnlineStoreClient::Current();
    if (client == nullptr) {
        Engine::Log::Error("Online purchase of {}: no game-server client", kitItem->id);
        Notice("Online purchases are not available");
        return;
    }
    // Nothing is charged here: the server settles the purchase and sends the item and the
    // new balance.
    client->SendPurchaseItem(*kitItem);
    // The caller's callback is tied to the purchase event, so sending the request does not by
    // itself report success.
    client->SetEventListener("ItemPurchased", onItemPurchased);
}

void GameStore::BuyKitItem(const std::shared_ptr<KitItem>& kitItem,
                           const std::shared_ptr<Team>& team, OnItemPurchased onItemPurchased) {
    if (!kitItem || !team) {
        return;
    }
    // Fixed before the screen opens and passed on to completion, so the quantity shown is the one
    // charged even if the roster changes meanwhile.
    const int quantity = CareerQuantity(*team);
    if (Holds(team->inventory, kitItem->id)) {
        Notice("This item is already in the team's inventory");
        return;
    }
    FrontEndScreens* screens = FrontEndScreens::Current();
    if (screens == nullptr) {
        Engine::Log::Error("No purchase screen for {}", kitItem->name);
        return;
    }
    screens->ShowPurchase(kitItem, quantity, [kitItem, team, quantity, onItemPurchased] {
        CompleteCareerPurchase(kitItem, team, quantity, onItemPurchased);
    });
}

void GameStore::CompleteCareerPurchase(const std::shared_ptr<KitItem>& kitItem,
                                       const std::shared_ptr<Team>& team, int quantity,
                                       const OnItemPurchased& onItemPurchased) {
    if (!kitItem || !team) {
        return;
    }
    // The screen stays open while the team can change: an item it holds by now is not
    // charged again.
    if (Holds(team->inventory, kitItem->id)) {
        Notice("This item is already in the team's inventory");
        return;
    }
    // The price covers the whole quantity: 16 pieces at 1500 come to 24000. Widening first keeps
    // the product from overflowing an int.
    const long long cost = static_cast<long long>(quantity) * kitItem->cost;
    const RideContext* ride = RideContext::Instance();
    // Free edits skip both the balance test and the charge, but the item is still added and saved.
    // Without a ride context nothing is free.
    const bool free = ride != nullptr && ride->EditsAreFree();
    if (!free && team->kredos < cost) {
        Notice("The team needs €" + Kredos(cost - team->kredos) + " more kredos to buy this item");
        // The callback runs on this refusal too, so being called does not prove that the item was
        // bought. The exit for an item already held does not call it.
        if (onItemPurchased) {
            onItemPurchased();
        }
        return;
    }
    if (!free) {
        team->TransactKredos(-ClampToInt(cost), KredoTransactionReference::Equipment);
    }
    // The id is stored once whatever the quantity, because ownership is a matter of the id being
    // present.
    team->inventory.push_back(kitItem->id);
    // The charge and the item are kept before the purchase is reported.
    if (Vendor* store = Vendor::Instance()) {
        store->SaveTeam(team, true);
    }
    if (onItemPurchased) {
        onItemPurchased();
    }
}

}  // namespace Kelm
