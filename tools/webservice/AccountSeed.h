#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/Content/Country.h"
#include "Scripts/Content/PlayerData.h"

namespace WebService {

// One data file as the game stores it (gzip of the record's JSON).
struct SeedFile {
    std::string dataset;
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The files a new account receives at its first sync, written with the game's own records:
// the profile, the balance tuner, the career's seasons ("CAREER", from the built-in season
// file), and the read-only career world of the built-in content (content/records: maps and
// routes, computer teams, riders, staff and sponsors).
class AccountSeed {
public:
    explicit AccountSeed(std::filesystem::path contentRoot);

    // The country list of the built-in content, by display name.
    const std::vector<Kelm::Country>& Countries() const { return countries; }

    std::vector<SeedFile> Files(const Kelm::PlayerData& profile) const;

private:
    void LoadWorld();
    void AddCareerSeasons();

    std::filesystem::path contentRoot;
    std::vector<Kelm::Country> countries;
    // The world part is the same for every account: made once.
    std::vector<SeedFile> world;
};

}  // namespace WebService
