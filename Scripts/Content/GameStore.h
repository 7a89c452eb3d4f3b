#pragma once

#include <functional>
#include <memory>

namespace Kelm {

class KitItem;
class PlayerData;
class Team;

// Buying kit items: for the player's online profile (settled by the game server) or for a
// career team (paid from the team's balance on the device). Both return at once; the outcome
// arrives through dialogs and the callback.
class GameStore {
public:
    using OnItemPurchased = std::function<void()>;

    // Online form; playerData and shouldSync are accepted and not used.
    static void BuyKitItem(const std::shared_ptr<KitItem>& kitItem,
                           const std::shared_ptr<PlayerData>& playerData, bool shouldSync,
                           OnItemPurchased onItemPurchased);
    // Career form. A charged purchase saves the team before it reports success.
    static void BuyKitItem(const std::shared_ptr<KitItem>& kitItem,
                           const std::shared_ptr<Team>& team, OnItemPurchased onItemPurchased);

    // The confirmation of the online purchase question: sends the purchase when the balance
    // still covers it.
    static void ConfirmOnlinePurchase(const std::shared_ptr<KitItem>& kitItem,
                                      const OnItemPurchased& onItemPurchased);
    // The purchase screen's confirmation of a career purchase.
    static void CompleteCareerPurchase(const std::shared_ptr<KitItem>& kitItem,
                                       const std::shared_ptr<Team>& team, int quantity,
                                       const OnItemPurchased& onItemPurchased);

    // What a purchase for the team costs: two of the item per rider in the career, else one.
    static int CareerQuantity(const Team& team);
};

}  // namespace Kelm
