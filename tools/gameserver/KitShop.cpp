/*
 * Reads the kit catalogue into a map by item id and settles purchases against it. Buying works on
 * the caller's profile in memory, and storing the result is left to the caller.
 */
#include "tools/gameserver/KitShop.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Engine.h"
#include "engine/Services/Json.h"

namespace GameServer {

KitShop KitShop::Load(const std::filesystem::path& contentDir) {
    KitShop shop;
    std::ifstream file(contentDir / "data" / "kit-catalogue.json");
    std::stringstream text;
    text << file.rdbuf();
    std::vector<Kelm::KitItem> items;
    // A missing or unreadable catalogue is no fatal error: the shop stays empty and Buy refuses
    // every id as not for sale.
    if (!file || !Engine::Json::FromText(text.str(), items, "kit-catalogue")) {
        Engine::Log::Warning("No kit catalogue in {}: nothing is for sale", contentDir.string());
        return shop;
    }
    for (Kelm::KitItem& item : items) {
        // emplace keeps the first entry when two enabled items share an id.
        if (!item.id.empty() && !item.disabled)
            shop.items.emplace(item.id, std::move(item));
    }
    return shop;
}

KitShop::Outcome KitShop::Buy(Kelm::OnlinePlayer& profile, const std::string& itemId) const {
    const auto found = items.find(itemId);
    if (found == items.end())
        return {false, "This item is not for sale"};
    const Kelm::KitItem& item = found->second;
    if (std::find(profile.inventory.begin(), profile.inventory.end(), itemId) !=
        profile.inventory.end())
        return {false, "You already have this item"};
    if (profile.Rank() < item.rank)
        return {false, "You must be at rank " + std::to_string(item.rank) +
                           " or more to unlock this item."};
    // A balance equal to the cost is enough. With 120 kredos and a cost of 300 the notice asks for
    // 180 more.
    if (profile.kredos < item.cost)
        return {false, "You need €" + std::to_string(item.cost - profile.kredos) +
                           " more kredos to buy this item"};
    profile.kredos -= item.cost;
    profile.inventory.push_back(itemId);
    return {true, ""};
}

}  // namespace GameServer
