/*
 * Merges the store's kit items with a catalogue read from the game's content, the store coming
 * first wherever both know an id. The catalogue is parsed at first use and then shared, while the
 * store is asked again on each call.
 */
#include "Scripts/UI/Menus/KitCatalogue.h"

#include "Scripts/Core/Vendor.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/Json.h"

const std::vector<KitCatalogue::ItemPtr>& KitCatalogue::BuiltIn() {
    // A static initialiser runs once, so a failed read is not retried: the list stays empty until
    // the program ends.
    static const std::vector<ItemPtr> items = [] {
        std::vector<ItemPtr> read;
        const auto text = Engine::ContentIndex::Instance().ReadText("data", "kit-catalogue");
        std::vector<Kelm::KitItem> parsed;
        if (!text) {
            Engine::Log::Error("The kit catalogue could not be read: {}", text.Error());
        } else if (const auto status =
                       Engine::Json::FromText(text.Value(), parsed, "kit-catalogue");
                   !status) {
            Engine::Log::Error("The kit catalogue could not be read: {}", status.Error());
        }
        for (Kelm::KitItem& item : parsed) {
            // Entries without an id are dropped, as Find treats an empty id as no item.
            if (!item.id.empty())
                read.push_back(std::make_shared<Kelm::KitItem>(std::move(item)));
        }
        return read;
    }();
    return items;
}

std::vector<KitCatalogue::ItemPtr> KitCatalogue::All() {
    std::vector<ItemPtr> all;
    const Vendor* store = Vendor::Instance();
    if (store != nullptr) {
        for (const auto& [id, item] : store->kitItems)
            all.push_back(item);
    }
    for (const ItemPtr& item : BuiltIn()) {
        // Without a store, the whole catalogue is offered.
        if (store == nullptr || !store->kitItems.Contains(item->id))
            all.push_back(item);
    }
    return all;
}

KitCatalogue::ItemPtr KitCatalogue::Find(const std::string& id) {
    if (id.empty())
        return nullptr;
    if (const Vendor* store = Vendor::Instance()) {
        // An id the store does not have falls through to the catalogue.
        if (ItemPtr found = store->GetKitItem(id))
            return found;
    }
    for (const ItemPtr& item : BuiltIn()) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}
