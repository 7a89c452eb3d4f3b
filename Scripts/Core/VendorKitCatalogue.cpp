/*
 * Reads the kit-catalogue JSON and files its items in both kitItemsRemote and kitItems. A failed
 * read or parse is logged and returns before either table is touched.
 */
#include <memory>
#include <vector>

#include "Scripts/Content/KitItem.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/Json.h"

void Vendor::LoadBuiltInKitItems() {
    const auto text = Engine::ContentIndex::Instance().ReadText("data", "kit-catalogue");
    if (!text) {
        Engine::Log::Error("The kit catalogue could not be read: {}", text.Error());
        return;
    }
    std::vector<Kelm::KitItem> items;
    if (const auto read = Engine::Json::FromText(text.Value(), items, "kit-catalogue"); !read) {
        Engine::Log::Error("The kit catalogue could not be read: {}", read.Error());
        return;
    }
    for (Kelm::KitItem& item : items) {
        // The first item with an id wins; later duplicates are skipped.
        if (item.id.empty() || kitItemsRemote.Contains(item.id))
            continue;
        // Both tables share this one object. The id is read from it because item has been moved
        // from.
        auto shared = std::make_shared<Kelm::KitItem>(std::move(item));
        kitItemsRemote.Set(shared->id, shared);
        kitItems.Set(shared->id, shared);
    }
}
