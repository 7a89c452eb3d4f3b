#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/KitItem.h"

// What the kit picker offers: the store's kit items (the player's painted garments and the
// downloaded content) and the game's own catalogue (content "data/kit-catalogue") beneath
// them; a store item of the same id stands in for the catalogue's.
class KitCatalogue {
public:
    using ItemPtr = std::shared_ptr<Kelm::KitItem>;

    static std::vector<ItemPtr> All();
    static ItemPtr Find(const std::string& id);

private:
    // Read once; an unreadable catalogue is logged and offers nothing.
    static const std::vector<ItemPtr>& BuiltIn();
};
