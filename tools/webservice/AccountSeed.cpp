/*
 * Builds the data files that a new account starts with. The constructor loads the country list and
 * then, through LoadWorld, turns the built-in records into gzip-compressed JSON files once; Files
 * puts the caller's profile in front of a copy of them. Records that cannot be read are reported
 * on standard error and left out. LoadWorld has to handle routes before races, because the race
 * check uses the route ids kept in the step before.
 */
#include "tools/webservice/AccountSeed.h"

#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <set>

#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Core/DataManagement.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Gzip.h"
#include "engine/Services/Json.h"

namespace WebService {

namespace fs = std::filesystem;

namespace {

template <typename T>
SeedFile MakeFile(std::string dataset, std::string name, const T& record) {
    return SeedFile{std::move(dataset), std::move(name),
                    Engine::Gzip::Compress(Engine::Json::ToText(record))};
}

// The built-in records of one folder of content/records, by file name without ".json".
template <typename T>
std::vector<std::pair<std::string, T>> ReadRecords(const fs::path& folder) {
    std::vector<std::pair<std::string, T>> records;
    for (const std::string& name : Engine::FileSystem::ListFiles(folder)) {
        const fs::path file = folder / name;
        if (file.extension() != ".json")
            continue;
        const std::string id = file.stem().string();
        // A file whose name fails either check is left out without a message.
        if (!Kelm::DataManagement::IsDataFileName(id) || !Engine::FileSystem::IsSafeFileName(id))
            continue;
        auto text = Engine::FileSystem::ReadText(file);
        T record;
        if (!text || !Engine::Json::FromText(text.Value(), record, name)) {
            fmt::print(stderr, "seed: skipped the unreadable record {}\n", file.string());
            continue;
        }
        // The file name decides the id, whatever the JSON says: maps/alps.json becomes "alps".
        // LoadWorld compares references against these ids.
        record.id = id;
        records.emplace_back(id, std::move(record));
    }
    return records;
}

}  // namespace

AccountSeed::AccountSeed(fs::path root) : contentRoot(std::move(root)) {
    if (auto text = Engine::FileSystem::ReadText(contentRoot / "data" / "countries.json")) {
        if (!Engine::Json::FromText(text.Value(), countries, "countries"))
            fmt::print(stderr, "seed: the country list could not be read\n");
    } else {
        fmt::print(stderr, "seed: no country list under {}\n", contentRoot.string());
    }
    LoadWorld();
}

// The built-in records of one dataset, read with the game's record type and written back
// read-only; keep(record) may leave one out.
template <typename T>
void AddDataset(std::vector<SeedFile>& world, const fs::path& records, const char* dataset,
                const std::function<bool(const T&)>& keep = {}) {
    for (auto& [id, record] : ReadRecords<T>(records / dataset)) {
        // keep sees the record before it is marked read-only; an empty function keeps them all.
        if (keep && !keep(record))
            continue;
        record.readOnly = true;
        world.push_back(MakeFile(dataset, id, record));
    }
}

void AccountSeed::LoadWorld() {
    // The career world as the built-in content holds it: computer teams with their riders
    // and staff, sponsors, and the maps with their routes.
    const fs::path records = contentRoot / "records";
    // This pass collects ids alone. AddDataset reads the folder again through the same
    // ReadRecords, so these are the ids of the maps it delivers.
    std::set<std::string> mapIds;
    for (const auto& [id, map] : ReadRecords<Kelm::Map>(records / "maps"))
        mapIds.insert(id);
    std::set<std::string> routeIds;
    AddDataset<Kelm::Map>(world, records, "maps");
    // The test also notes the ids of the routes it keeps. A route on an unknown map is therefore
    // missing from routeIds, and the races that use it drop out too.
    AddDataset<Kelm::Route>(
        world, records, "routes", [&mapIds, &routeIds](const Kelm::Route& route) {
            if (!mapIds.contains(route.mapId)) {
                fmt::print(stderr, "seed: the route {} names no built-in map\n", route.id);
                return false;
            }
            routeIds.insert(route.id);
            return true;
        });
    // A race is delivered only when every map and route it rides is delivered too.
    AddDataset<Kelm::Race>(world, records, "races", [&](const Kelm::Race& race) {
        bool rideable = mapIds.contains(race.mapId) && routeIds.contains(race.routeId);
        // The flag can only go from true to false, so one unknown stage out of three drops the
        // whole race. A race without stages is judged by its own map and route.
        for (const Kelm::RaceStage& stage : race.stages)
            rideable = rideable && mapIds.contains(stage.mapId) && routeIds.contains(stage.routeId);
        if (!rideable)
            fmt::print(stderr, "seed: the race {} rides no built-in map or route\n", race.id);
        return rideable;
    });
    AddDataset<Kelm::Team>(world, records, "teams");
    AddDataset<Kelm::Rider>(world, records, "riders");
    AddDataset<Kelm::Staff>(world, records, "staff");
    AddDataset<Kelm::Sponsor>(world, records, "sponsors");
    // A default-constructed record, not one read from the content folder; readOnly is not set
    // here, unlike in AddDataset.
    world.push_back(MakeFile("misc", "TUNER", Kelm::Tuner()));
    AddCareerSeasons();
}

void AccountSeed::AddCareerSeasons() {
    // The career's seasons: the built-in season file as it is, once the game's own season
    // records have read it.
    const fs::path file = contentRoot / "data" / "career-seasons.json";
    auto text = Engine::FileSystem::ReadText(file);
    // The parsed list serves only as this check. On failure the account's files lack CAREER and
    // the rest is still delivered.
    std::vector<Kelm::Career::Season> seasons;
    if (!text || !Engine::Json::FromText(text.Value(), seasons, "career-seasons")) {
        fmt::print(stderr, "seed: no readable career seasons in {}\n", file.string());
        return;
    }
    world.push_back(SeedFile{"misc", "CAREER", Engine::Gzip::Compress(text.Value())});
}

// Copies the shared world on each call and changes no member, so one AccountSeed can serve many
// accounts. The profile comes first.
std::vector<SeedFile> AccountSeed::Files(const Kelm::PlayerData& profile) const {
    std::vector<SeedFile> files;
    files.push_back(MakeFile("player", "USERDATA", profile));
    files.insert(files.end(), world.begin(), world.end());
    return files;
}

}  // namespace WebService
