#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"

namespace GameServer {

// The kit items a player can buy online, with their prices, from the game's own catalogue;
// the server settles every purchase here and never takes a price from the client.
class KitShop {
public:
    // The catalogue "data/kit-catalogue.json" of the content folder; empty when unreadable.
    static KitShop Load(const std::filesystem::path& contentDir);

    struct Outcome {
        bool bought = false;
        std::string refusal;  // the notice for a refused purchase
    };
    // Buys the item for the profile (balance and inventory change only when bought).
    Outcome Buy(Kelm::OnlinePlayer& profile, const std::string& itemId) const;

    std::size_t Size() const { return items.size(); }

private:
    std::map<std::string, Kelm::KitItem> items;
};

}  // namespace GameServer
