#pragma once

#include <string>

// Maintenance operations on a player's career data, run from the developer tool only: batches
// of riders for one team from pasted name lists, and the removal of one team's riders.
namespace Kelm {

enum class GenMode {
    Rider = 0,
};

class ContentGenerator {
public:
    GenMode mode = GenMode::Rider;
    int amount = 10;
    std::string country;     // country code
    std::string teamUUID;    // team id
    std::string firstNames;  // one name per line
    std::string lastNames;
    float fitnessMin = 0;
    float fitnessMax = 1;
    float ftpMin = 4.5f;  // W/kg
    float ftpMax = 6;

    void Generate();
    // Makes `amount` created riders of the team and saves them without sync, then asks for
    // one cloud sync. Returns the number made.
    int GenerateRiders();
    // Deletes, with their files, every stored rider of the teams of that name. Returns the
    // number deleted.
    static int Repair(const std::string& teamName);
    static void RandomizeOpponentFitnesses() {}
};

}  // namespace Kelm
