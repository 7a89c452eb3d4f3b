#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Services/JsonFields.h"

namespace Kelm {

class KitItem;

// What a team (or an online profile) wears: one kit item id per slot and custom bike colours.
class Kit {
public:
    std::string bike;
    std::string wheels;
    std::string helmet;
    std::string eyewear;
    std::string skinsuit;
    std::string jersey;
    std::string shorts;
    std::string socks;
    std::string shoes;
    std::string gloves;
    // Paint property id of a bike part to an RGB colour as six upper-case hex digits; a part
    // at its default colour has no entry.
    std::map<std::string, std::string> properties;

    static void Describe(Engine::JsonFields<Kit>& f) {
        f.Add("bike", &Kit::bike);
        f.Add("wheels", &Kit::wheels);
        f.Add("helmet", &Kit::helmet);
        f.Add("eyewear", &Kit::eyewear);
        f.Add("skinsuit", &Kit::skinsuit);
        f.Add("jersey", &Kit::jersey);
        f.Add("shorts", &Kit::shorts);
        f.Add("socks", &Kit::socks);
        f.Add("shoes", &Kit::shoes);
        f.Add("gloves", &Kit::gloves);
        f.Add("properties", &Kit::properties);
    }

    // The kit item types, which are also the slots, in order.
    static const std::vector<std::string>& Types();
    // The types a player can paint.
    static const std::vector<std::string>& TypesTailor();
    // The kit items every team made by the store starts with, in order.
    static const std::vector<std::string>& DefaultInventory();
    static Kit DefaultKit();
    static Kit DefaultTTKit();

    // The slot of a kit item type; null for a type outside the list.
    const std::string* Slot(const std::string& type) const;
    // Whether the slot of the item's type holds the item's id.
    bool GetIsEquipped(const KitItem& kitItem) const;
    std::string GetProp(const std::string& prop) const;
    void SetProp(const std::string& name, const std::string& value) { properties[name] = value; }
    void RemoveProp(const std::string& name) { properties.erase(name); }
    Kit Clone() const;
};

}  // namespace Kelm
