/*
 * Turns account ids and dataset names into folders, and those folders into listings for the sync.
 * File listings start from GetDataFileNames, which drops names that hold a dot; GetDataFiles adds
 * time and hash, GetManifest repeats that for each dataset, and MakeManifest writes the outcome as
 * JSON. The name checks and SafeChild decide which text may become part of a path.
 */
#include "Scripts/Core/DataManagement.h"

#include <fmt/format.h>

#include <random>

#include "engine/Core/Log.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"
#include "engine/Services/NumberFormat.h"

namespace Kelm {

namespace fs = std::filesystem;
using Engine::FileSystem;

fs::path DataManagement::GetUserRootPath() {
    return FileSystem::DataFolder() / "userdata";
}

fs::path DataManagement::GetUserDataPath(int userId) {
    return GetUserRootPath() / std::to_string(userId);
}

std::vector<int> DataManagement::GetUsersSaved() {
    std::vector<int> ids;
    for (const std::string& name : FileSystem::ListFolders(GetUserRootPath())) {
        int id = 0;
        // Printing the id back drops other spellings of the same number: a folder "007" read as 7
        // prints as "7" and is skipped, because GetUserDataPath(7) would lead to a different
        // folder.
        if (Engine::NumberFormat::TryParseInt(name, id) && std::to_string(id) == name) {
            ids.push_back(id);
        }
    }
    return ids;
}

bool DataManagement::IsDataFileName(std::string_view name) {
    return !name.empty() && name.find('.') == std::string_view::npos;
}

std::map<std::string, Datafile> DataManagement::GetDataFiles(const fs::path& path,
                                                             DataFileHashes* hashes) {
    std::map<std::string, Datafile> files;
    for (const std::string& name : GetDataFileNames(path)) {
        const fs::path file = path / name;
        std::optional<std::string> sha1;
        if (hashes != nullptr) {
            sha1 = hashes->Sha1(file);
        } else if (auto bytes = FileSystem::ReadFile(file)) {
            sha1 = Engine::Digest::Sha1Hex(bytes.Value());
        }
        // One unreadable file is logged and left out, and the listing goes on with the others.
        if (!sha1) {
            Engine::Log::Error("Could not list file: {}", file.string());
            continue;
        }
        Datafile entry;
        // A file whose time cannot be read stays in the listing with time 0.
        entry.mtime = FileSystem::LastWriteUnixSeconds(file).value_or(0);
        entry.sha1 = std::move(*sha1);
        files.emplace(name, std::move(entry));
    }
    return files;
}

std::vector<std::string> DataManagement::GetDataFileNames(const fs::path& path) {
    std::vector<std::string> names = FileSystem::ListFiles(path);
    std::erase_if(names, [](const std::string& name) { return !IsDataFileName(name); });
    return names;
}

std::map<std::string, std::map<std::string, Datafile>> DataManagement::GetManifest(
    int userId, DataFileHashes* hashes) {
    std::map<std::string, std::map<std::string, Datafile>> manifest;
    const fs::path account = GetUserDataPath(userId);
    // Each dataset gets its key even when no file was listed for it, so readers of the manifest
    // find all of them.
    for (const char* dataset : Datasets)
        manifest[dataset] = GetDataFiles(account / dataset, hashes);
    return manifest;
}

std::string DataManagement::MakeManifest(int userId, DataFileHashes* hashes) {
    // A failure is only logged; the listing below is still built and returned.
    if (auto made = FileSystem::CreateDirectories(GetUserDataPath(userId)); !made)
        Engine::Log::Error("Could not create the account folder: {}", made.Error());
    auto listing = GetManifest(userId, hashes);
    Engine::JsonNode manifest = Engine::JsonNode::object();
    // Walks Datasets and not the map, because the map sorts its keys by name and would put
    // "activities" before "player".
    for (const char* dataset : Datasets) {
        Engine::JsonNode files = Engine::JsonNode::object();
        for (const auto& [name, info] : listing[dataset])
            files[name] = {{"mtime", info.mtime}, {"sha1", info.sha1}};
        manifest[dataset] = std::move(files);
    }
    return Engine::Json::Dump(manifest);
}

bool DataManagement::IsValidDataset(std::string_view dataset) {
    // The emptiness test is needed beside IsAlphaNumeric, which passes an empty text.
    return !dataset.empty() && IsAlphaNumeric(dataset) && FileSystem::IsSafeFileName(dataset);
}

bool DataManagement::IsValidFileName(std::string_view file) {
    return FileSystem::IsSafeFileName(file) && IsDataFileName(file);
}

std::vector<fs::path> DataManagement::GetFilesInDir(const fs::path& path) {
    std::vector<fs::path> files;
    for (const std::string& name : GetDataFileNames(path)) {
        files.push_back(path / name);
    }
    return files;
}

bool DataManagement::IsAlphaNumeric(std::string_view text) {
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        const bool space =
            c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (!letter && !digit && !space && c != ',') {
            return false;
        }
    }
    return true;
}

bool DataManagement::IsValidUUID(std::string_view text) {
    std::string stripped;
    for (const char c : text) {
        if (c != '-') {
            stripped.push_back(c);
        }
    }
    // The length limit counts the hyphens as well: 49 characters pass, 50 do not.
    return IsAlphaNumeric(stripped) && text.size() < 50;
}

std::string DataManagement::GenerateUUID() {
    // Each thread seeds its own generator on first use, so concurrent calls need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::uint64_t> draw;
    // Bits 12 to 15 become 4, the version of a random UUID, so the third group starts with "4".
    const std::uint64_t high = (draw(generator) & ~std::uint64_t{0xF000}) | 0x4000;
    // The top two bits become binary 10, the standard variant, so the fourth group starts with 8,
    // 9, a or b.
    const std::uint64_t low =
        (draw(generator) & ~(std::uint64_t{0x3} << 62)) | (std::uint64_t{0x2} << 62);
    // high fills the first three groups (32, 16 and 16 bits), low the last two (16 and 48 bits).
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xFFFF,
                       high & 0xFFFF, low >> 48, low & 0xFFFFFFFFFFFFULL);
}

std::string DataManagement::CalculateMD5(const fs::path& path) {
    auto bytes = FileSystem::ReadFile(path);
    if (!bytes) {
        Engine::Log::Error("Could not hash file: {}", bytes.Error());
        return {};
    }
    return Engine::Digest::Md5Hex(bytes.Value());
}

std::optional<fs::path> DataManagement::SafeChild(const fs::path& folder, std::string_view name) {
    // The check must come before the join: joining an absolute path would discard the folder
    // altogether, and ".." would climb out of it.
    if (!FileSystem::IsSafeFileName(name)) {
        Engine::Log::Error("Refused file name {:?}: it could leave the folder {}", name,
                           folder.string());
        return std::nullopt;
    }
    return folder / fs::path(std::string(name));
}

}  // namespace Kelm
