/*
 * Holds career records in memory and answers lookups on them, with a few fixed rules for kit
 * weights and time stamps. Construction and destruction maintain the live store that Instance()
 * returns.
 */
#include "Scripts/Core/StoreStandIn.h"

#include <algorithm>
#include <stdexcept>

namespace {

StoreStandIn* current = nullptr;

}  // namespace

// With A built first and B second, B is live; destroying B makes A live again through previous.
StoreStandIn::StoreStandIn() : previous(current) {
    current = this;
}

StoreStandIn::~StoreStandIn() {
    if (current == this) {
        current = previous;
    }
}

StoreStandIn* StoreStandIn::Instance() {
    return current;
}

Kelm::Country StoreStandIn::GetCountry(const std::string& code) const {
    if (auto found = countriesDict.find(code); found != countriesDict.end()) {
        return found->second;
    }
    return Kelm::Country{"United Kingdom", "UK"};
}

std::shared_ptr<Kelm::Team> StoreStandIn::GetTeam(const std::string& key) const {
    return teams.Get(key);
}

// Sorts a copy, so the table keeps its order. Points of 500, 900 and 500 give places 2, 1 and 3:
// the stable sort leaves equal teams in table order. The team is matched by pointer, so another
// object with the same id gives 0, as does null. Stored teams must not be null.
int StoreStandIn::GetRankingPos(const std::shared_ptr<Kelm::Team>& team) const {
    std::vector<std::shared_ptr<Kelm::Team>> ordered;
    for (const auto& [id, stored] : teams) {
        ordered.push_back(stored);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a->seasonPoints > b->seasonPoints;
    });
    auto found = std::find(ordered.begin(), ordered.end(), team);
    return found == ordered.end() ? 0 : static_cast<int>(found - ordered.begin()) + 1;
}

std::shared_ptr<Kelm::KitItem> StoreStandIn::GetKitItem(const std::string& id) const {
    return kitItems.Get(id);
}

void StoreStandIn::SaveRider(const std::shared_ptr<Kelm::Rider>& rider, bool shouldSync) {
    if (!rider) {
        return;
    }
    riders.Set(rider->id, rider);
    // Without shouldSync the flag keeps its value; a mark set earlier is not cleared.
    if (shouldSync) {
        toSync = true;
    }
}

float StoreStandIn::GetMaxWeightForKit(std::string_view type) {
    static const std::map<std::string_view, float> weights = {
        {"Jerseys", 0.2f}, {"Helmets", 0.8f}, {"Socks", 0.1f},  {"Shoes", 0.8f},
        {"Gloves", 0.2f},  {"Glasses", 0.1f}, {"Shorts", 0.3f}, {"Skinsuits", 0.6f}};
    if (auto found = weights.find(type); found != weights.end()) {
        return found->second;
    }
    throw std::invalid_argument("Unknown kit type for max weight check: " + std::string(type));
}

double StoreStandIn::DateTimeToUnixTimeStampDouble(const Engine::DateTime& date, bool local) {
    // At an offset of +2 hours, a local 12:00 is read as 10:00 before conversion.
    const Engine::DateTime reading = local ? date - Engine::DateTime::CurrentUtcOffset() : date;
    return reading.ToUnixSeconds();
}
