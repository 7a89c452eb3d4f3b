/*
 * Fills a team with random riders named from pasted lists, and removes the riders of teams by
 * name. Both work on the one Vendor instance, whose countries, teams and riders must be loaded
 * first. A batch is checked before its first rider is made; then each rider is filled in, priced
 * and saved without sync, and one sync follows the last.
 */
#include "ContentGenerator.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "Scripts/Content/Finances.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Core/Log.h"

namespace Kelm {

namespace {

// Drops the carriage return of pasted Windows text: "Ann\r\nBea\r\n" gives "Ann", "Bea" and an
// empty line. An empty text gives no lines at all, which GenerateRiders refuses.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    // getline reports nothing after a final break; without this line PickLine would leave out the
    // last real name instead.
    if (!text.empty() && text.back() == '\n') {
        lines.emplace_back();  // the empty line after the last break
    }
    return lines;
}

// A line other than the last (a pasted list ends with a break); the only line of a
// one-line list.
const std::string& PickLine(const std::vector<std::string>& lines) {
    // Range leaves out its upper bound: three lines draw index 0 or 1, one line gives Range(0, 0),
    // index 0. The list must not be empty.
    const int count = static_cast<int>(lines.size());
    return lines[static_cast<std::size_t>(GameRandom::Range(0, count - 1))];
}

Engine::DateTime Utc(int year, int month, int day, int hour, int minute, int second) {
    return Engine::DateTime(year, month, day, hour, minute, second, Engine::DateTimeKind::Utc);
}

}  // namespace

void ContentGenerator::Generate() {
    if (mode == GenMode::Rider) {
        GenerateRiders();
    }
}

int ContentGenerator::GenerateRiders() {
    Vendor* store = Vendor::Instance();
    if (store == nullptr) {
        Engine::Log::Error("No data store to generate riders into");
        return 0;
    }
    if (!store->countriesDict.contains(country)) {
        Engine::Log::Error("Invalid country code {}!", country);
        return 0;
    }
    const std::vector<std::string> firsts = Lines(firstNames);
    const std::vector<std::string> lasts = Lines(lastNames);
    if (firsts.empty() || lasts.empty()) {
        Engine::Log::Error("No names to generate riders from");
        return 0;
    }
    int made = 0;
    for (int i = 0; i < amount; ++i) {
        auto r = store->NewRider();
        r->firstName = PickLine(firsts);
        r->lastName = PickLine(lasts);
        r->teamId = teamUUID;
        r->countryCode = country;
        r->stats.fitness = GameRandom::Range(fitnessMin, fitnessMax);
        r->stats.climb = GameRandom::Range(0.0f, 1.0f);
        r->stats.punchy = GameRandom::Range(0.0f, 1.0f);
        r->stats.timeTrial = GameRandom::Range(0.0f, 1.0f);
        r->stats.sprint = GameRandom::Range(0.0f, 1.0f);
        r->stats.ftp = GameRandom::Range(ftpMin, ftpMax);
        r->weight = GameRandom::Range(58.0f, 85.0f);
        r->height = GameRandom::Range(1.68f, 1.9f);
        // Whole years of 365 days, 16 to 36 as 37 is left out; a draw of 20 goes back 7300 days.
        r->dateOfBirth = Engine::DateTime::Now().AddDays(-365.0 * GameRandom::Range(16, 37));
        // The start window closes before the end window opens, so no contract ends before it
        // starts.
        r->contractStart =
            Vendor::RandomDate(Utc(2020, 1, 1, 0, 0, 0), Utc(2024, 12, 31, 23, 59, 59));
        r->contractEnds =
            Vendor::RandomDate(Utc(2025, 1, 1, 0, 0, 0), Utc(2030, 12, 31, 23, 59, 59));
        // Priced from the rider, so it follows the stats; a market salary of 12000 ends up between
        // about 9600 and 14400.
        r->salary = TruncateToInt(static_cast<float>(Finances::GetRiderSalary(*r)) *
                                  GameRandom::Range(0.8f, 1.2f));
        r->created = true;
        store->SaveRider(r, false);
        Engine::Log::Info("Generated ${}", r->FullNameNatural());
        ++made;
    }
    Engine::Log::Info("GENNED {} new riders", made);
    store->Sync();
    return made;
}

int ContentGenerator::Repair(const std::string& teamName) {
    Vendor* store = Vendor::Instance();
    if (store == nullptr) {
        return 0;
    }
    // Several teams may share the name, so every matching id counts; with no match nothing is
    // deleted.
    std::vector<std::string> teamIds;
    for (const auto& [id, team] : store->teams) {
        if (team && team->name == teamName) {
            teamIds.push_back(id);
        }
    }
    // Gathered first, because deleting takes riders out of the map being walked.
    std::vector<std::shared_ptr<Rider>> doomed;
    for (const auto& [id, rider] : store->riders) {
        if (rider && std::find(teamIds.begin(), teamIds.end(), rider->teamId) != teamIds.end()) {
            doomed.push_back(rider);
        }
    }
    for (const auto& rider : doomed) {
        store->DeleteRider(rider);
    }
    Engine::Log::Info("Removed {} riders of {}", doomed.size(), teamName);
    return static_cast<int>(doomed.size());
}

}  // namespace Kelm
