#include "Scripts/Content/KitItem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

Kelm::TeamRanking KitItem::TeamRanking() const {
    return level == -1 ? Kelm::TeamRanking::Unranked : static_cast<Kelm::TeamRanking>(level);
}

std::optional<std::string> KitItem::NameRefusal(const std::string& name) {
    if (name.empty())
        return "Please give your custom kit a name via the Identity tab";
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control)
        return "A kit name is one line of plain text";
    const int length = Team::NameLength(name);
    if (length > maxNameLength)
        return "Kit name is too long. Shorten it by " + std::to_string(length - maxNameLength) +
               " character(s).";
    return std::nullopt;
}

float KitItem::MaxWeightKG() const {
    static const std::map<std::string, float, std::less<>> heaviest = {
        {"Bikes", 20.0f},  {"Wheels", 4.0f},  {"Shoes", 1.0f},  {"Skinsuits", 0.8f},
        {"Helmets", 0.5f}, {"Jerseys", 0.4f}, {"Shorts", 0.3f}, {"Gloves", 0.18f},
        {"Socks", 0.1f},   {"Eyewear", 0.1f}};
    auto found = heaviest.find(type);
    return found == heaviest.end() ? 0.5f : found->second;
}

void KitItem::SetupKitItem() {
    if (tailorKit && type != "Bikes" && type != "Wheels") {
        try {
            UpdateTailorKitInfo();
        } catch (const std::invalid_argument& error) {
            Engine::Log::Error("Kit item {} keeps its values: {}", id, error.what());
        }
    }
}

void KitItem::UpdateTailorKitInfo() {
    // Added in float: a delivered level at the top of the int range must not overflow.
    const float a = (static_cast<float>(level) + 1.0f) / 3.0f;
    // Looked up first: an unknown type throws before anything changes. A level outside the
    // rankings weighs between nothing and the type's full painted weight.
    const float heaviest = Vendor::GetMaxWeightForKit(type);
    const float weight = std::clamp((1.0f - a) * heaviest, 0.0f, heaviest);
    // A level far outside the rankings still prices between 39 and 200.
    const float price = std::clamp(std::trunc(a * 200.0f), -1.0f, 200.0f);
    cost = static_cast<int>(price);
    if (cost < 40) {
        cost = 39;
    }
    switch (level) {
        case 0:
            aero = 0.1f;
            break;
        case 1:
            aero = 0.4f;
            break;
        case 2:
            aero = 0.8f;
            break;
        default:
            break;
    }
    weightKg = weight;
}

}  // namespace Kelm
