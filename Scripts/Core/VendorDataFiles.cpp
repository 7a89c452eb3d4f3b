// The data store's player data files: loading an account's files, saving a record only when
// its bytes change, deleting a record's file here and on the web service.
#include <limits>

#include "Scripts/Core/PlayerDialogs.h"
#include "Scripts/Core/StringCompressor.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameServerClient.h"
#include "engine/Services/Device.h"
#include "engine/Services/Digest.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Gzip.h"

using Engine::FileSystem;
using Engine::Log;
using Kelm::DataManagement;
namespace fs = std::filesystem;

namespace {

// The datasets the loader reads, in order: maps come before routes because a route is
// attached to its map.
constexpr const char* LoadOrder[] = {"maps",     "teams",    "races",       "riders",
                                     "routes",   "staff",    "raceresults", "sponsors",
                                     "kititems", "workouts", "activities"};

}  // namespace

// Empty when there is no current player or when SafeChild refuses the name. The path follows the
// current player's id, so it is worth nothing after a change of account.
std::optional<fs::path> Vendor::DatasetFolder(const std::string& dataset) const {
    if (!myPlayerData) {
        Log::Error("No current player: the data files of dataset {} are not reachable", dataset);
        return std::nullopt;
    }
    return DataManagement::SafeChild(DataManagement::GetUserDataPath(myPlayerData->id), dataset);
}

// --- Loading ------------------------------------------------------------------------

void Vendor::LoadAllUserDataFiles() {
    // Queued saves must reach the disk first, or the tables would be refilled from older versions
    // of the files.
    FlushDataFiles();
    if (!myPlayerData) {
        Log::Error("Could not load the data files: no current player");
        return;
    }
    const fs::path account = DataManagement::GetUserDataPath(myPlayerData->id);
    // Cleared only once a player is known: a call without one leaves the loaded records as they
    // were.
    teams.Clear();
    races.Clear();
    riders.Clear();
    routes.Clear();
    staffs.Clear();
    raceResults.Clear();
    sponsors.Clear();
    kitItems.Clear();
    workouts.Clear();
    activities.Clear();
    maps.Clear();
    // Teams must also come before riders, since HandleRidersJson looks up each rider's team. The
    // profile is not among these datasets and is not read again here.
    for (const std::string dataset : LoadOrder) {
        // By name only: each file is read once, by its reader, and nothing is hashed.
        const fs::path folder = account / dataset;
        for (const std::string& file : DataManagement::GetDataFileNames(folder)) {
            if (const auto path = DataManagement::SafeChild(folder, file)) {
                LoadDataFileAt(*path, file, dataset);
            }
        }
    }
    // Content kit items come last; one with the id of a player's item replaces it.
    for (const auto& [id, item] : kitItemsRemote) {
        kitItems.Set(id, item);
    }
    // Set even when single files failed; LoadDataFileAt logs those and the loop goes on.
    loadedAllDataFiles = true;
}

// Reloads a single file. It flushes for the same reason as the full load: a save still in the
// queue would otherwise be missed.
void Vendor::LoadDataFile(const std::string& file, const std::string& dataset) {
    FlushDataFiles();
    const auto folder = DatasetFolder(dataset);
    if (!folder) {
        return;
    }
    if (const auto path = DataManagement::SafeChild(*folder, file)) {
        LoadDataFileAt(*path, file, dataset);
    }
}

// Failures are logged here and not passed on, so one bad file does not stop a full load. The
// "player" dataset needs a current player, which LoadDataFile ensures through DatasetFolder.
void Vendor::LoadDataFileAt(const fs::path& path, const std::string& file,
                            const std::string& dataset) {
    // Read first: the file's state is looked at only when the read fails.
    auto bytes = FileSystem::ReadFile(path);
    if (!bytes) {
        if (!FileSystem::IsFile(path)) {
            Log::Error("Could not load file: {}", path.string());
        } else {
            Log::Error("Could not load file: {}", bytes.Error());
        }
        return;
    }
    // Tested before decompression, which would log an error for a lone zero byte.
    if (bytes.Value().size() == 1 && bytes.Value()[0] == 0) {
        return;  // a placeholder
    }
    auto text = Engine::Gzip::DecompressText(bytes.Value());
    if (!text) {
        Log::Error("Could not decompress {}: {}", path.string(), text.Error());
        return;
    }
    const std::string& json = text.Value();
    // The readers throw on bad content. This is where it is caught and logged with the file's
    // path, while the table keeps any entry it already had for that file.
    try {
        if (dataset == "player") {
            // Copied before the profile is replaced. ReadProfile checks it against the id in the
            // JSON, and if it throws, the assignment does not happen and the current player stays.
            const int folderId = myPlayerData->id;
            bool hadAuth = false;
            myPlayerData = ReadProfile(json, folderId, hadAuth);
            Log::Info("Added player data");
            // Still true only when the key inside the file is no longer needed, see ReadProfile.
            if (hadAuth) {
                RemoveAuthFromProfileFile(path, json);
            }
        } else if (dataset == "maps") {
            HandleMapsJson(file, json);
        } else if (dataset == "races") {
            HandleRacesJson(file, json);
        } else if (dataset == "riders") {
            HandleRidersJson(file, json);
        } else if (dataset == "routes") {
            HandleRoutesJson(file, json);
        } else if (dataset == "teams") {
            HandleTeamsJson(file, json);
        } else if (dataset == "staff") {
            HandleStaffJson(file, json);
        } else if (dataset == "raceresults") {
            HandleRaceResultsJson(file, json);
        } else if (dataset == "sponsors") {
            HandleSponsorsJson(file, json);
        } else if (dataset == "kititems") {
            HandleKitItemsJson(file, json);
        } else if (dataset == "workouts") {
            HandleWorkoutsJson(file, json);
        } else if (dataset == "activities") {
            HandleActivitiesJson(file, json);
        }
    } catch (const std::exception& e) {
        Log::Error("Could not read {}: {}", path.string(), e.what());
    }
}

// --- Readers ------------------------------------------------------------------------

template <typename T>
std::shared_ptr<T> Vendor::ReadRecord(const std::string& id, const std::string& json,
                                      const char* what) const {
    // Parse reports errors in its result; they become exceptions so that all readers fail the same
    // way.
    auto parsed = Engine::Json::Parse(json);
    if (!parsed) {
        throw std::runtime_error(parsed.Error());
    }
    return ReadRecordFrom<T>(id, parsed.Value(), what);
}

// Takes a node that is already parsed, so HandleRoutesJson can look at a field before building the
// record without parsing twice.
template <typename T>
std::shared_ptr<T> Vendor::ReadRecordFrom(const std::string& id, const Engine::JsonNode& node,
                                          const char* what) const {
    auto record = std::make_shared<T>();
    // Read in place: the record is new, so a failed read leaves nothing behind. Skipped
    // values are logged under the record's kind and file name.
    const std::string name = std::string(what) + " " + id;
    Engine::JsonReadContext context(name);
    if (!Engine::JsonFields<T>::Get().Read(node, *record, context)) {
        throw std::runtime_error(name + " has the wrong JSON type");
    }
    // Set after the read, so the file's name wins over any id written in the JSON.
    record->id = id;
    return record;
}

template <typename T>
void Vendor::StoreRecord(Table<T>& table, const std::string& id, const std::string& json,
                         const char* what) {
    // The record is built before Set is called: when reading throws, the table is untouched.
    table.Set(id, ReadRecord<T>(id, json, what));
}

// On return hadAuth says whether the caller may strip the key from the profile file. It is true
// when the JSON held an "auth" entry, and goes back to false when that key had to be moved but
// could not be stored.
std::shared_ptr<Kelm::PlayerData> Vendor::ReadProfile(const std::string& json,
                                                      std::optional<int> folderId,
                                                      bool& hadAuth) const {
    auto parsed = Engine::Json::Parse(json);
    if (!parsed) {
        throw std::runtime_error(parsed.Error());
    }
    Engine::JsonNode node = std::move(parsed).Value();
    if (!node.is_object()) {
        throw std::runtime_error("the profile is not a JSON object");
    }
    // The folder is the account: its key, its files and its deletion all go by the folder's
    // name, so a profile that names another account, or none, is corrupt.
    const Engine::JsonNode* id = node.contains("id") ? &node["id"] : nullptr;
    // The order matters: the integer test comes before the conversion, and the range is tested in
    // 64 bits before the id is used as an int. 2147483648 is refused instead of wrapping to a
    // negative id, and 1.0 is refused because it is not an integer.
    if (id == nullptr || !id->is_number_integer() || id->get<std::int64_t>() < 1 ||
        id->get<std::int64_t>() > std::numeric_limits<int>::max()) {
        throw std::runtime_error("the profile's id is missing or not an account number");
    }
    // folderId is empty when no account is current; then the profile's own id decides the folder.
    if (folderId && id->get<std::int64_t>() != *folderId) {
        throw std::runtime_error(fmt::format("the profile's id {} is not its folder's {}",
                                             id->get<std::int64_t>(), *folderId));
    }
    std::string embedded;
    hadAuth = node.contains("auth");
    // The key is taken out before the record is filled, so it cannot enter the profile by way of
    // the JSON fields. An entry that is not a string is dropped without being used.
    if (hadAuth) {
        if (node["auth"].is_string()) {
            embedded = node["auth"].get<std::string>();
        }
        node.erase("auth");
    }
    auto profile = std::make_shared<Kelm::PlayerData>();
    Engine::Json::FromJson(node, *profile, "USERDATA");
    const int folder = folderId.value_or(profile->id);
    // The key file takes precedence. An embedded key counts only when that file is missing,
    // unreadable or empty, as ReadAuthKey returns an empty string for all three.
    profile->auth = ReadAuthKey(folder);
    if (profile->auth.empty() && !embedded.empty()) {
        // An old profile carried its key inside: it moves to the key file. Until the key
        // file holds it, the profile file keeps it, so that the key is never lost.
        profile->auth = embedded;
        if (!StoreAuthKey(folder, embedded)) {
            hadAuth = false;
        }
    }
    return profile;
}

// Works on the JSON text and not on the profile record, so fields the record does not know survive
// the rewrite. It writes directly, past the queue, which is sound because both loaders flush
// before they reach it.
void Vendor::RemoveAuthFromProfileFile(const fs::path& file, const std::string& json) {
    auto parsed = Engine::Json::Parse(json);
    if (!parsed || !parsed.Value().is_object()) {
        return;
    }
    Engine::JsonNode node = std::move(parsed).Value();
    node.erase("auth");
    // If the write fails, the error is logged and loading goes on. A key still in the file is
    // dealt with again at the next load.
    try {
        WriteFileIfDifferent(file, Engine::Gzip::Compress(Engine::Json::Dump(node)));
        Log::Info("Moved the auth key out of {}", file.string());
    } catch (const std::exception& e) {
        Log::Error("Could not rewrite {} without its auth key: {}", file.string(), e.what());
    }
}

// True means that the key file holds exactly this key. ReadProfile and WriteDataFile depend on
// that: the first before the profile file may lose its copy, the second before it queues the
// record.
bool Vendor::StoreAuthKey(int userId, const std::string& auth) {
    const fs::path folder = DataManagement::GetUserDataPath(userId);
    const fs::path file = folder / AuthKeyFile;
    if (auto existing = FileSystem::ReadText(file); existing && existing.Value() == auth) {
        // Matching content is not rewritten, but the mode is set again, so a file made with wider
        // rights ends up readable and writable by its owner only.
        FileSystem::SetFileMode(file, 0600);
        return true;
    }
    // A new account may not have a folder yet.
    if (auto made = FileSystem::CreateDirectories(folder); !made) {
        Log::Error("Could not store the account's auth key: {}", made.Error());
        return false;
    }
    if (auto written = FileSystem::WriteText(file, auth, 0600); !written) {
        Log::Error("Could not store the account's auth key: {}", written.Error());
        return false;
    }
    return true;
}

// A failed read is not logged and looks the same as having no key.
std::string Vendor::ReadAuthKey(int userId) {
    auto key = FileSystem::ReadText(DataManagement::GetUserDataPath(userId) / AuthKeyFile, 4096);
    return key ? std::move(key).Value() : std::string();
}

void Vendor::HandlePlayerJson(const std::string& id, const std::string& json) {
    (void)id;  // the profile's numeric id comes from its JSON
    bool hadAuth = false;
    // Without a current account the key belongs beside the profile's own folder.
    myPlayerData = ReadProfile(
        json, myPlayerData ? std::optional<int>(myPlayerData->id) : std::nullopt, hadAuth);
    Log::Info("Added player data");
}

void Vendor::HandleMapsJson(const std::string& id, const std::string& json) {
    StoreRecord(maps, id, json, "map");
}

void Vendor::HandleRacesJson(const std::string& id, const std::string& json) {
    StoreRecord(races, id, json, "race");
}

void Vendor::HandleRidersJson(const std::string& id, const std::string& json) {
    auto rider = ReadRecord<Kelm::Rider>(id, json, "rider");
    // Relies on the teams being loaded already. The role changes in memory only; nothing is saved
    // here.
    if (!teams.Contains(rider->teamId)) {
        rider->role = Kelm::TeamRole::FreeRider;
    }
    // Fitness and fatigue that are not numbers (0) or outside 0..1 were brought into range
    // as the stats were read.
    riders.Set(id, std::move(rider));
}

void Vendor::HandleRoutesJson(const std::string& id, const std::string& json) {
    auto parsed = Engine::Json::Parse(json);
    if (!parsed) {
        throw std::runtime_error(parsed.Error());
    }
    const Engine::JsonNode& node = parsed.Value();
    // Returns quietly, whereas a map id that is not loaded throws and is logged. JSON that is not
    // an object passes this test and is left to ReadRecordFrom to judge.
    if (node.is_object() && (!node.contains("mapId") || node["mapId"].is_null())) {
        return;  // a route without a map is stored nowhere
    }
    auto route = ReadRecordFrom<Kelm::Route>(id, node, "route");
    std::shared_ptr<Kelm::Map> map = maps.Get(route->mapId);
    if (!map) {
        throw std::runtime_error("the route's map " + route->mapId + " is not loaded");
    }
    // The map and the routes table share one record, so a change made through either shows in
    // both.
    map->routes.Set(id, route);
    // This table's key joins the file name and the scene: file 12 on a map with scene alps is
    // stored as "12#alps". A lookup by the plain id works only in the map's own table.
    routes.Set(id + "#" + map->sceneId, std::move(route));
}

void Vendor::HandleTeamsJson(const std::string& id, const std::string& json) {
    StoreRecord(teams, id, json, "team");
    // Keeps the name as it was read, so that it can still be told apart after the team's name
    // changes.
    if (auto team = teams.Get(id)) {
        team->storedName = team->name;
    }
}

void Vendor::HandleStaffJson(const std::string& id, const std::string& json) {
    StoreRecord(staffs, id, json, "staff");
}

void Vendor::HandleRaceResultsJson(const std::string& id, const std::string& json) {
    StoreRecord(raceResults, id, json, "raceresult");
}

void Vendor::HandleSponsorsJson(const std::string& id, const std::string& json) {
    StoreRecord(sponsors, id, json, "sponsor");
}

void Vendor::HandleKitItemsJson(const std::string& id, const std::string& json) {
    StoreRecord(kitItems, id, json, "kititem");
}

void Vendor::HandleWorkoutsJson(const std::string& id, const std::string& json) {
    StoreRecord(workouts, id, json, "workout");
}

void Vendor::HandleActivitiesJson(const std::string& id, const std::string& json) {
    StoreRecord(activities, id, json, "activity");
}

// --- Saving and deleting ------------------------------------------------------------

bool Vendor::WriteDataFile(const std::string& file, const std::string& dataset, bool created,
                           const std::function<std::string()>& json, bool shouldSync,
                           const std::string* authKey) {
    // True from this method means the save was queued or the bytes were already the same, not that
    // they are on disk; later errors come out in ReportWriteFailures. The json callback runs only
    // after every check has passed, so a refused save costs no serialising.
    if (file.empty()) {
        Log::Error("Can not save nameless file");
        return false;
    }
    if (!created) {
        Log::Error("Can not save uncreated data item");
        return false;
    }
    // A path also proves that there is a current player, which the use of myPlayerData below
    // depends on.
    const auto path = DataFilePath(file, dataset);
    if (!path) {
        return false;
    }
    if (!dataFolderWritable) {
        // The player was told once; each refused save is only logged.
        Log::Warning("Not saved (the data folder cannot be written): {}/{}", dataset, file);
        return false;
    }
    // Whatever fails from here on, including an exception from json(), ends in one notice or log
    // entry and a false result.
    try {
        if (auto made = FileSystem::CreateDirectories(path->parent_path()); !made) {
            throw std::runtime_error(made.Error());
        }
        // The key is written at once, before the record is queued: if it cannot be stored, the
        // record is not saved either. A null or empty key leaves the key file alone.
        if (authKey != nullptr && !authKey->empty() && !StoreAuthKey(myPlayerData->id, *authKey)) {
            throw std::runtime_error("the account's auth key could not be stored");
        }
        // The sync flag is set once the write is on disk (ReportWriteFailures): a failed
        // write leaves nothing new to send.
        QueueFileIfDifferent(*path, Engine::Gzip::Compress(json()), shouldSync);
    } catch (const std::exception& e) {
        if (PlayerDialogs* ui = PlayerDialogs::Main()) {
            ui->Notice(std::string("Save error: ") + e.what());
            ui->HideLoading();
        } else {
            Log::Error("Save error: {}", e.what());
        }
        return false;
    }
    return true;
}

// Saving and deleting share these checks, so a name that cannot be saved cannot be deleted either.
std::optional<fs::path> Vendor::DataFilePath(const std::string& file,
                                             const std::string& dataset) const {
    // The dataset becomes a folder name, so it may hold letters and digits only. The empty name is
    // tested on its own.
    if (!DataManagement::IsAlphaNumeric(dataset) || dataset.empty()) {
        Log::Warning("Can't save file to invalid dataset {}.", dataset);
        return std::nullopt;
    }
    const auto folder = DatasetFolder(dataset);
    if (!folder) {
        return std::nullopt;
    }
    auto path = DataManagement::SafeChild(*folder, file);
    if (!path) {
        return std::nullopt;
    }
    // The loader skips names with a dot, so such a file would be written and never read.
    if (!DataManagement::IsDataFileName(file)) {
        Log::Error("Can not save file {:?}: a data file's name holds no \".\"", file);
        return std::nullopt;
    }
    return path;
}

// The local file goes first, without waiting for the web service. If the request fails, the error
// is logged and the local removal stands.
void Vendor::DeleteDataFile(const std::string& file, const std::string& dataset, bool shouldSync) {
    if (file.empty()) {
        Log::Error("Can not save nameless file");
        return;
    }
    // As in WriteDataFile, a path means there is a current player, whose key the form needs.
    const auto path = DataFilePath(file, dataset);
    if (!path) {
        return;
    }
    // In order after the file's queued saves.
    DataWriter().Remove(*path);
    WebForm form = {{"auth", myPlayerData->auth},
                    {"udid", Engine::Device::Instance().UniqueId()},
                    {"file", file},
                    {"dataset", dataset}};
    // The answer may arrive after this object is gone. The callback therefore holds a handle, and
    // Get gives null in that case.
    Engine::Handle<Vendor> self = SelfAs<Vendor>();
    StartRoutine(GameServerClient::PostURL(
        CurrentHost() + "/api/v1/delete.php", std::move(form),
        [self, file, dataset, shouldSync](bool result, std::int64_t responseCode,
                                          std::string data) {
            Vendor* vendor = self.Get();
            // The sync flag does not depend on the answer: it is set after a failed request as
            // well.
            if (vendor != nullptr && shouldSync) {
                vendor->SetToSync();
            }
            // Both are needed: the request must have gone through and the service must have
            // answered 200.
            if (result && responseCode == 200) {
                Log::Info("Deleted {}/{}", dataset, file);
            } else {
                Log::Error("Error sync-deleting file {}/{}. Response code: {}, Data: {}", dataset,
                           file, responseCode, data);
            }
        },
        10.0f));
}

// Created on first use. FlushDataFiles and ReportWriteFailures test the pointer themselves, so
// they do not create a writer just to find it empty.
Engine::OrderedFileWriter& Vendor::DataWriter() {
    if (!dataWriter) {
        dataWriter = std::make_shared<Engine::OrderedFileWriter>(Engine::Runtime::Current().Pool());
    }
    return *dataWriter;
}

// Returns the paths whose writes failed, empty when all went well. Code that reads data files must
// call this first.
std::vector<fs::path> Vendor::FlushDataFiles() {
    if (!dataWriter) {
        return {};
    }
    dataWriter->Flush();
    return ReportWriteFailures();
}

// False means there was nothing to do, true that a write was queued; neither says anything about
// the disk.
bool Vendor::QueueFileIfDifferent(const fs::path& path, std::vector<std::uint8_t> bytes,
                                  bool syncWhenWritten) {
    Engine::OrderedFileWriter& writer = DataWriter();
    // Say the disk holds A and B is queued. Saving A again must queue A: a comparison with the
    // disk would find A, skip the write and leave B as the final content. A pending entry that
    // carries no bytes counts as different, so the write is queued.
    if (auto pending = writer.Pending(path)) {
        // The file is about to hold the latest queued version: compare with that one.
        if (*pending && **pending == bytes) {
            return false;
        }
    } else if (FileSystem::IsFile(path)) {
        // A file that cannot be read counts as different and is written again.
        auto existing = FileSystem::ReadFile(path);
        if (existing && existing.Value() == bytes) {
            return false;
        }
    }
    writer.Write(path, std::move(bytes), syncWhenWritten);
    return true;
}

// Takes the results out of the writer, so each one is reported once. The returned list lets the
// caller see which records are not on disk.
std::vector<fs::path> Vendor::ReportWriteFailures() {
    std::vector<fs::path> unwritten;
    if (!dataWriter) {
        return unwritten;
    }
    // One call is enough for any number of finished writes.
    if (!dataWriter->TakeWritten().empty()) {
        SetToSync();
    }
    for (const Engine::OrderedFileWriter::Failure& failure : dataWriter->TakeFailures()) {
        // A failed deletion leaves no record to save again, so it is logged but kept out of the
        // returned list.
        if (failure.removal) {
            Log::Error("Could not delete {}: {}", failure.path.string(), failure.error);
            continue;
        }
        // The record stays in memory; its next save writes the file again.
        unwritten.push_back(failure.path);
        if (PlayerDialogs* ui = PlayerDialogs::Main()) {
            ui->Notice(std::string("Save error: ") + failure.error);
            ui->HideLoading();
        } else {
            Log::Error("Save error: {}", failure.error);
        }
    }
    return unwritten;
}

// The immediate counterpart of QueueFileIfDifferent: it writes before returning and throws on
// failure, so callers need a try block. It looks only at the disk, so saves queued for the same
// path must be flushed first.
bool Vendor::WriteFileIfDifferent(const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (FileSystem::IsFile(path)) {
        auto existing = FileSystem::ReadFile(path);
        // If the old file cannot be read, the comparison is skipped and the file is written.
        if (existing && Engine::Digest::Md5Hex(existing.Value()) == Engine::Digest::Md5Hex(bytes)) {
            return false;
        }
    }
    if (auto written = FileSystem::WriteFile(path, bytes); !written) {
        throw std::runtime_error(written.Error());
    }
    return true;
}

// --- Plain file access, digests, compression and Unix time --------------------------

Engine::Result<std::vector<std::uint8_t>> Vendor::ReadFileBytes(const fs::path& path) {
    return FileSystem::ReadFile(path);
}

Engine::Result<std::string> Vendor::ReadFile(const fs::path& path) {
    return FileSystem::ReadText(path);
}

Engine::Status Vendor::WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return FileSystem::WriteFile(path, bytes);
}

Engine::Status Vendor::WriteFile(const fs::path& path, std::string_view text) {
    return FileSystem::WriteText(path, text);
}

bool Vendor::FileExists(const fs::path& path) {
    return FileSystem::IsFile(path);
}

Engine::Status Vendor::DeleteFile(const fs::path& path) {
    return FileSystem::DeleteFile(path);
}

Engine::Status Vendor::DeleteDirectory(const fs::path& path) {
    return FileSystem::DeleteDirectory(path);
}

std::string Vendor::GetMD5checksum(std::span<const std::uint8_t> bytes) {
    return Engine::Digest::Md5Hex(bytes);
}

// For ASCII text the result equals that of the byte overload. For other text it differs, and texts
// that differ only in such characters share a digest.
std::string Vendor::GetMD5checksum(std::string_view text) {
    // One byte per character: ASCII as it is, any other character (whatever its length in
    // UTF-8, also beyond the basic plane) a single "?".
    std::string ascii;
    // Each character yields one byte, so the result is never longer than the input.
    ascii.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ascii.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // The lead byte gives the length of the sequence. For "é", stored as C3 A9, C3 means 2, so
        // both bytes become one "?". A stray byte from 80 to BF counts as 1 and gets a "?" of its
        // own.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        ascii.push_back('?');
        // A sequence cut off at the end moves i past the size, which ends the loop without reading
        // further.
        i += length;
    }
    return Engine::Digest::Md5Hex(ascii);
}

std::vector<std::uint8_t> Vendor::GzipCompress(std::string_view text) {
    return CompressString::StringCompressor::Compress(text);
}

std::string Vendor::GzipDecompress(std::span<const std::uint8_t> bytes) {
    return CompressString::StringCompressor::Decompress(bytes);
}

// With local set, the date is taken as local time and the current UTC offset is subtracted: at
// UTC+2, 14:00 becomes 12:00. Without it the date must already be in UTC.
double Vendor::DateTimeToUnixTimeStampDouble(const Engine::DateTime& date, bool local) {
    Engine::DateTime moment = date;
    if (local) {
        moment = moment - Engine::DateTime::CurrentUtcOffset();
    }
    // Both sides are converted before dividing, so fractions survive: one and a half seconds after
    // the epoch gives 1.5.
    return static_cast<double>(moment.Ticks() - Engine::DateTime::UnixEpochTicks) /
           static_cast<double>(Engine::TimeSpan::TicksPerSecond);
}

double Vendor::DateTimeToUnixTimeStamp(const Engine::DateTime& date, bool local) {
    return DateTimeToUnixTimeStampDouble(date, local);
}

std::int64_t Vendor::DateTimeToUnixTimeStampInt(const Engine::DateTime& date, bool local) {
    Engine::DateTime moment = date;
    if (local) {
        moment = moment - Engine::DateTime::CurrentUtcOffset();
    }
    // Integer division drops the fraction towards zero: 1.5 seconds gives 1, and half a second
    // before the epoch gives 0.
    return (moment.Ticks() - Engine::DateTime::UnixEpochTicks) / Engine::TimeSpan::TicksPerSecond;
}

// Whole seconds in a double, so two calls within the same second return the same value.
double Vendor::Timestamp() {
    return static_cast<double>(Engine::DateTime::UtcNow().ToUnixSecondsInt());
}
