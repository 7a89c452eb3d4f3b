/*
 * Supplies the fixed lists of kit types and starting items, builds the two starting kits, and maps
 * a type name to the field that holds its item id. Slot is where type names meet fields, and
 * GetIsEquipped relies on it. Both starting kits use only ids that DefaultInventory also lists, so
 * a change to one of those ids has to be made in both places. The lists are function-local
 * statics, built on first use and returned by reference.
 */
#include "Scripts/Content/Kit.h"

#include "Scripts/Content/KitItem.h"
#include "engine/Services/Json.h"

namespace Kelm {

const std::vector<std::string>& Kit::Types() {
    static const std::vector<std::string> types = {"Bikes",   "Wheels",   "Helmets", "Eyewear",
                                                   "Jerseys", "Shorts",   "Socks",   "Shoes",
                                                   "Gloves",  "Skinsuits"};
    return types;
}

const std::vector<std::string>& Kit::TypesTailor() {
    static const std::vector<std::string> types = {"Jerseys", "Shorts", "Skinsuits", "Socks",
                                                   "Gloves"};
    return types;
}

const std::vector<std::string>& Kit::DefaultInventory() {
    static const std::vector<std::string> items = {
        "KitBikes_UnbrandedTarmacProDisc",
        "KitWheels_UnbrandedC17Disc",
        "KitWheels_UnbrandedC17Rim",
        "KitHelmets_Brac",
        "KitHelmets_KelmCorsaTT",
        "KitEyewear_Brac",
        "KitJerseys_Brac",
        "KitShorts_Brac",
        "KitSocks_Brac",
        "KitShoes_Kelm",
        "KitGloves_Kelm",
        "KitBikes_UnbrandedTTProDisc",
        "KitWheels_UnbrandedCarbonTubelessDishDisc",
        "KitSkinsuits_Brac",
    };
    return items;
}

Kit Kit::DefaultKit() {
    Kit kit;
    kit.bike = "KitBikes_UnbrandedTarmacProDisc";
    kit.wheels = "KitWheels_UnbrandedC17Disc";
    kit.helmet = "KitHelmets_Brac";
    kit.eyewear = "KitEyewear_Brac";
    kit.jersey = "KitJerseys_Brac";
    kit.shorts = "KitShorts_Brac";
    kit.socks = "KitSocks_Brac";
    kit.shoes = "KitShoes_Kelm";
    kit.gloves = "KitGloves_Kelm";
    return kit;
}

// Wears a skinsuit in place of jersey and shorts and leaves eyewear empty, while DefaultKit leaves
// the skinsuit slot empty.
Kit Kit::DefaultTTKit() {
    Kit kit;
    kit.bike = "KitBikes_UnbrandedTTProDisc";
    kit.wheels = "KitWheels_UnbrandedCarbonTubelessDishDisc";
    kit.helmet = "KitHelmets_KelmCorsaTT";
    kit.skinsuit = "KitSkinsuits_Brac";
    kit.socks = "KitSocks_Brac";
    kit.shoes = "KitShoes_Kelm";
    kit.gloves = "KitGloves_Kelm";
    return kit;
}

const std::string* Kit::Slot(const std::string& type) const {
    if (type == "Bikes")
        return &bike;
    if (type == "Wheels")
        return &wheels;
    if (type == "Helmets")
        return &helmet;
    if (type == "Eyewear")
        return &eyewear;
    if (type == "Jerseys")
        return &jersey;
    if (type == "Shorts")
        return &shorts;
    if (type == "Socks")
        return &socks;
    if (type == "Shoes")
        return &shoes;
    if (type == "Gloves")
        return &gloves;
    if (type == "Skinsuits")
        return &skinsuit;
    return nullptr;
}

// A type outside the list has no slot, so its item counts as not equipped; the null test must come
// before the comparison.
bool Kit::GetIsEquipped(const KitItem& kitItem) const {
    const std::string* slot = Slot(kitItem.type);
    return slot != nullptr && *slot == kitItem.id;
}

std::string Kit::GetProp(const std::string& prop) const {
    auto found = properties.find(prop);
    return found == properties.end() ? std::string() : found->second;
}

// Copies by way of JSON, so only the fields listed in Describe reach the copy; a field added to
// the class must be added there too.
Kit Kit::Clone() const {
    Kit copy;
    Engine::Json::FromJson(Engine::Json::ToJson(*this), copy, "kit");
    return copy;
}

}  // namespace Kelm
