#include "tools/webservice/AccountSeed.h"

#include <fmt/format.h>

#include <cstdio>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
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
        if (!Kelm::DataManagement::IsDataFileName(id) || !Engine::FileSystem::IsSafeFileName(id))
            continue;
        auto text = Engine::FileSystem::ReadText(file);
        T record;
        if (!text || !Engine::Json::FromText(text.Value(), record, name)) {
            fmt::print(stderr, "seed: skipped the unreadable record {}\n", file.string());
            continue;
        }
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

void AccountSeed::LoadWorld() {
    const fs::path records = contentRoot / "records";
    std::vector<std::string> mapIds;
    for (const auto& [id, map] : ReadRecords<Kelm::Map>(records / "maps")) {
        Kelm::Map seeded = map;
        seeded.readOnly = true;
        mapIds.push_back(id);
        world.push_back(MakeFile("maps", id, seeded));
    }
    for (const auto& [id, route] : ReadRecords<Kelm::Route>(records / "routes")) {
        if (std::find(mapIds.begin(), mapIds.end(), route.mapId) == mapIds.end()) {
            fmt::print(stderr, "seed: the route {} names no built-in map\n", id);
            continue;
        }
        Kelm::Route seeded = route;
        seeded.readOnly = true;
        world.push_back(MakeFile("routes", id, seeded));
    }
    world.push_back(MakeFile("misc", "TUNER", Kelm::Tuner()));
}

std::vector<SeedFile> AccountSeed::Files(const Kelm::PlayerData& profile) const {
    std::vector<SeedFile> files;
    files.push_back(MakeFile("player", "USERDATA", profile));
    files.insert(files.end(), world.begin(), world.end());
    return files;
}

}  // namespace WebService
