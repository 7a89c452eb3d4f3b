#pragma once

#include <optional>
#include <string>

#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/TailorKit.h"
#include "Scripts/Content/TeamRanking.h"

namespace Kelm {

// One piece of equipment a rider can wear or ride. Unlike every other record it also writes
// its id into its JSON.
class KitItem : public DataItem {
public:
    std::string id;
    std::string name;
    std::string type;      // one of Kit::Types()
    std::string category;  // "TT" for time-trial equipment, "road" otherwise
    int cost = 0;          // kredos
    int level = 0;         // TeamRanking needed in the career; -1 = none
    int rank = 1;          // online rank needed to buy it
    float aero = 0;        // a share, 0..1
    float weightKg = 0;
    // Bikes are the heaviest items; nothing a rider carries weighs more.
    static constexpr float MaxItemWeightKg = 50;
    // The longest name a player may give a painted garment, in UTF-16 units.
    static constexpr int maxNameLength = 64;
    bool patched = false;                      // withdrawn: not offered by the kit picker
    std::optional<Kelm::TailorKit> tailorKit;  // the painting of a painted item

    static void Describe(Engine::JsonFields<KitItem>& f) {
        f.Base<DataItem>();
        f.Add("id", &KitItem::id);
        f.Add("name", &KitItem::name);
        f.Add("type", &KitItem::type);
        f.Add("category", &KitItem::category);
        f.Add("cost", &KitItem::cost);
        f.Add("level", &KitItem::level);
        f.Add("rank", &KitItem::rank);
        f.AddInRange("aero", &KitItem::aero, 0.0f, 1.0f);
        f.AddInRange("weightKg", &KitItem::weightKg, 0.0f, MaxItemWeightKg);
        f.Add("patched", &KitItem::patched);
        f.Add("tailorKit", &KitItem::tailorKit);
    }

    Kelm::Discipline discipline() const {
        return category == "TT" ? Kelm::Discipline::TimeTrial : Kelm::Discipline::Road;
    }
    Kelm::TeamRanking TeamRanking() const;
    // The heaviest item of the type, for the kit picker's weight scale.
    float MaxWeightKG() const;

    // The rules a name the player types keeps: not empty, at most maxNameLength long, plain
    // text on one line. The notice refusing the name, or nothing when it passes.
    static std::optional<std::string> NameRefusal(const std::string& name);

    // Re-prices a painted garment from its level; every other item keeps its values.
    void SetupKitItem();
    // Price, aero value and weight of a painted item from its level.
    void UpdateTailorKitInfo();
};

}  // namespace Kelm
