/*
 * Starts the data store, loads what it needs and answers small queries about hosts, versions and
 * scene objects. Awake claims the shared instance; Start then finds the child components, tests
 * the data folder, and loads countries, saved profiles and name lists. Built-in lists come through
 * GetAndPool, while account files are decompressed and then parsed as JSON. From Start on, a
 * callback that renews itself at each frame end delivers notices, reports failed writes and runs a
 * requested sync. LoadCareer and LoadTuner need myPlayerData set first. Data files are written in
 * the background, so code that reads or deletes them here drains the writer first.
 */
#include "Scripts/Core/Vendor.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "Scripts/Core/PlayerDialogs.h"
#include "Scripts/Core/StringCompressor.h"
#include "Scripts/Core/SyncUserData.h"
#include "Scripts/Core/TextAsset.h"
#include "engine/Services/AsciiText.h"
#include "engine/Services/Device.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/NumberFormat.h"

#ifndef TAVRIN_WEB_HOST
// A build can define its own default address; this one applies only when none was given.
#define TAVRIN_WEB_HOST "http://127.0.0.1:8080"
#endif

using Engine::FileSystem;
using Engine::Log;
namespace fs = std::filesystem;

namespace {

// TAVRIN_WEB_URL without trailing slashes; none when it is unset, and the empty text when it
// is not an http:// or https:// base address.
std::optional<std::string> HostSetting() {
    const char* setting = std::getenv("TAVRIN_WEB_URL");
    // An empty variable counts as unset, so it selects the default without the error that a
    // malformed address gets.
    if (setting == nullptr || *setting == '\0')
        return std::nullopt;
    std::string host = setting;
    // All trailing slashes go, not just one, so a path that starts with a slash can be appended
    // without doubling it.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    // A query or fragment mark is refused because a path appended after it would become part of
    // the query or fragment instead of the path.
    if (!Engine::Device::IsWebUrl(host) || host.find('?') != std::string::npos ||
        host.find('#') != std::string::npos)
        return std::string();
    return host;
}

}  // namespace

// Read before the program starts: nothing is logged here.
const std::string Vendor::Host = [] {
    // A malformed setting falls back silently here; CurrentHost is the one that reports it.
    const auto host = HostSetting();
    return host && !host->empty() ? *host : std::string(TAVRIN_WEB_HOST);
}();

// Reads the environment on each call, so unlike Host it follows later changes to the variable.
std::string Vendor::CurrentHost() {
    const auto host = HostSetting();
    if (!host)
        return TAVRIN_WEB_HOST;
    // Empty text means set but malformed, which HostSetting keeps apart from unset so that only
    // this case is logged.
    if (host->empty()) {
        // Limits the error to one per process, however many requests ask for the host.
        static std::once_flag warned;
        std::call_once(warned, [] {
            Log::Error("TAVRIN_WEB_URL is not an http:// or https:// base address; using {}",
                       TAVRIN_WEB_HOST);
        });
        return TAVRIN_WEB_HOST;
    }
    return *host;
}

// Must run on the main thread, since it records the id of whichever thread calls it; the boot hook
// at the end of the file arranges the call.
void Vendor::CacheMainThread() {
    s_MainThreadId = Engine::CurrentThreadNumericId();
}

// Repeats each code by its weight, so a uniform pick from the list is a weighted pick of country.
// Nine codes at 30 make 270 and four at 15 make 60, 330 in all: "BE" comes up 30 times in 330,
// about 9%, and "DK" half as often. Keep the reserve in step when the weights change.
std::vector<std::string> Vendor::CountriesCommon() {
    std::vector<std::string> codes;
    codes.reserve(330);
    for (const char* code : {"BE", "NL", "DE", "IT", "FR", "ES", "GB", "CO", "US"}) {
        codes.insert(codes.end(), 30, code);
    }
    for (const char* code : {"DK", "SI", "CH", "NO"}) {
        codes.insert(codes.end(), 15, code);
    }
    return codes;
}

void Vendor::SetLayerRecursively(Engine::GameObject& object, int layer) {
    object.layer = layer;
    for (Engine::Transform* child : object.transform.Children())
        SetLayerRecursively(*child->gameObject, layer);
}

namespace {
// Gives capitalised words, where fmt would print a bool as "true" or "false".
const char* BoolText(bool value) {
    return value ? "True" : "False";
}
}  // namespace

void Vendor::LogActiveScenes() {
    Engine::Runtime& runtime = Engine::Runtime::Current();
    const auto scenes = runtime.Scenes().LoadedScenes();
    Engine::Log::Info("[SceneDebugger] Active scene count: {}", scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        // A scene that is being unloaded is still listed, with IsLoaded shown as False.
        Engine::Log::Info("[SceneDebugger] Scene {}: {} | IsLoaded: {} | RootCount: {}", i,
                          scenes[i].name, BoolText(!scenes[i].unloading),
                          runtime.RootObjects(scenes[i].id).size());
    }
}

void Vendor::AppendChildNames(const Engine::GameObject& parent, std::string& sb) {
    for (const Engine::Transform* child : parent.transform.Children()) {
        const Engine::GameObject& object = *child->gameObject;
        // Both ways of finding a child by name: the engine's and a plain walk.
        const bool found = parent.transform.Find(object.name) != nullptr;
        // The walk compares names across all direct children, the current one included, so it
        // gives a baseline: a False from the engine's Find beside a True here points at the lookup
        // and not at the name.
        bool foundByWalk = false;
        for (const Engine::Transform* other : parent.transform.Children())
            foundByWalk = foundByWalk || other->gameObject->name == object.name;
        sb += fmt::format(
            "{} (active in hierarchy: {}, active self: {}), can find: {}, can find homemade: {}\n",
            object.name, BoolText(object.ActiveInHierarchy()), BoolText(object.ActiveSelf()),
            BoolText(found), BoolText(foundByWalk));
    }
}

std::string Vendor::GetChildNamesCommaSeparated(const Engine::GameObject& parent) {
    std::string lines;
    AppendChildNames(parent, lines);
    // Each child's line ends in a newline, so the last one is trimmed; the lines stay separated by
    // newlines, and an object without children gives empty text.
    while (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    return lines;
}

double Vendor::Version() {
    // The longest leading plain decimal ("0.1" of "0.1.0").
    const std::string text = Engine::Device::AppVersion();
    std::size_t end = 0;
    bool point = false;
    // A second point ends the scan, as does any sign or letter: "2.5-beta" stops at the hyphen and
    // leaves "2.5".
    while (end < text.size() &&
           ((text[end] >= '0' && text[end] <= '9') || (text[end] == '.' && !point))) {
        point = point || text[end] == '.';
        ++end;
    }
    double version = 0.0;
    if (!Engine::NumberFormat::TryParseDouble(std::string_view(text).substr(0, end), version)) {
        Log::Error("The application version \"{}\" is not a decimal number", text);
        return 0.0;
    }
    return version;
}

// Null until Start has found the "UI" child with its component, so callers check before they ask
// the player anything.
PlayerDialogs* Vendor::gameUI() const {
    return storeUI.Get();
}

SyncUserData* Vendor::GetSync() const {
    return sync.Get();
}

void Vendor::Sync() {
    // Drained before the syncer is looked up, so queued saves reach the disk even when there is
    // nothing to sync with.
    FlushDataFiles();
    if (SyncUserData* syncer = GetSync()) {
        syncer->Sync();
    } else {
        Log::Warning("No sync component on the data store's object; nothing synchronised");
    }
}

// Builds a new list but shares the team records with the table, so a change made through the
// result changes the stored team. Null entries are skipped.
std::vector<std::shared_ptr<Kelm::Team>> Vendor::TeamsOrderedPoints() const {
    std::vector<std::shared_ptr<Kelm::Team>> ordered;
    for (const auto& [id, team] : teams) {
        if (team && team->created) {
            ordered.push_back(team);
        }
    }
    // The sort is stable, so teams level on points keep their table order: 40, 75, 40 becomes 75,
    // then the first 40, then the second.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a->seasonPoints > b->seasonPoints;
    });
    return ordered;
}

// --- Lifecycle ----------------------------------------------------------------------

void Vendor::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void Vendor::Start() {
    // A store that did not win the claim in Awake stops here: it loads nothing, stays not alive
    // and never starts the end-of-frame chain.
    if (instance.Get() != this) {
        return;
    }
    alive = true;
    // A missing child gives null and leaves the matching handle empty; the code that uses these
    // handles checks for that.
    auto child = [this](const char* name) -> Engine::GameObject* {
        Engine::Transform* found = transform->Find(name);
        return found != nullptr ? found->gameObject : nullptr;
    };
    if (auto* object = child("Audio")) {
        audio = object->GetComponent<Engine::AudioSource>();
    }
    if (auto* object = child("AudioListener")) {
        audioListener = object->GetComponent<Engine::AudioListener>();
    }
    sync = gameObject->GetComponent<SyncUserData>();
    // Must come before LoadSavedPlayers, which asks through this container when a profile is
    // corrupted.
    if (auto* object = child("UI")) {
        storeUI = object->GetComponent<PlayerDialogs>();
    }
    // A folder that cannot be written does not stop the start: the loads below still run, since
    // they mostly read.
    CheckResourceIntegrity();
    LoadCountries();
    LoadSavedPlayers();
    LoadNames();
    ScheduleEndOfFrame();
}

void Vendor::OnDestroy() {
    // Stops the end-of-frame chain, whose callback checks this flag before it does anything.
    alive = false;
    FlushDataFiles();
}

void Vendor::ScheduleEndOfFrame() {
    // The callback holds a handle instead of a bare pointer, so one that fires after the store is
    // gone finds null and does nothing.
    Engine::Handle<Vendor> self = SelfAs<Vendor>();
    gameObject->Owner().AtEndOfFrame([self] {
        if (Vendor* vendor = self.Get(); vendor != nullptr && vendor->alive) {
            vendor->SyncAtEndOfFrame();
            // Renews the request for the next frame, which keeps the chain going for as long as
            // the store is alive.
            vendor->ScheduleEndOfFrame();
        }
    });
}

void Vendor::SyncAtEndOfFrame() {
    // Tried at each frame end because the menu container may appear only after the store has
    // started.
    TellDataFolderUnwritable();
    ReportWriteFailures();
    // During a ride the flag stays set, so the request is not lost and the sync runs at the first
    // frame end after the ride.
    if (toSync && !rideInProgress) {
        Sync();
        toSync = false;
    }
}

// --- Start-up loads -----------------------------------------------------------------

const Engine::ContentIndex& Vendor::Content() const {
    return content ? *content : Engine::ContentIndex::Instance();
}

std::string Vendor::LookupGroupCategory(const std::string& group) {
    // Only the content folder is lowered ("Data" is looked up as "data"); the pool key keeps the
    // group as given, as in "Data_countries".
    return Engine::AsciiText::ToLower(group);
}

// Creates the folder when it is absent, then proves it by writing a small file. The first
// failure's text is kept in problem, and an empty problem means writable.
void Vendor::CheckResourceIntegrity() {
    const fs::path folder = FileSystem::DataFolder();
    std::string problem;
    if (!FileSystem::IsDirectory(folder)) {
        if (auto made = FileSystem::CreateDirectories(folder); !made) {
            problem = made.Error();
        }
    }
    // Permission bits alone do not tell (the superuser ignores them): a file is written.
    if (problem.empty()) {
        const fs::path probe = folder / ".write-check";
        if (auto written = FileSystem::WriteText(probe, "ok"); !written) {
            problem = written.Error();
        } else {
            (void)FileSystem::DeleteFile(probe);
        }
    }
    dataFolderWritable = problem.empty();
    if (!dataFolderWritable) {
        Log::Error("The data folder {} cannot be written: {}", folder.string(), problem);
        // Set before the call below, which returns at once when no notice is pending.
        dataFolderNoticePending = true;
        TellDataFolderUnwritable();
    }
}

std::string Vendor::DataFolderNotice() {
    return fmt::format(
        "The data folder cannot be written, so nothing can be saved or synced:\n{}\nMake it "
        "writable, or set TAVRIN_DATA_DIR to a folder that is, and start the game again.",
        FileSystem::DataFolder().string());
}

void Vendor::TellDataFolderUnwritable() {
    if (!dataFolderNoticePending) {
        return;
    }
    if (PlayerDialogs* ui = PlayerDialogs::Main()) {
        // Cleared before the notice is shown, so the player gets it once although this method is
        // called at every frame end.
        dataFolderNoticePending = false;
        ui->Notice(DataFolderNotice());
    }
}

void Vendor::LoadCountries() {
    // Not pooled: the raw text is of no use once it has been parsed.
    auto asset = GetAndPool<TextAsset>("countries", "Data", false);
    if (!asset) {
        Log::Error("The country list is missing");
        return;
    }
    // Parsed into a local list, so a failed read leaves the store's lists untouched.
    std::vector<Kelm::Country> loaded;
    if (auto read = Engine::Json::FromText(asset->text, loaded, "countries"); !read) {
        Log::Error("The country list could not be read: {}", read.Error());
        return;
    }
    for (Kelm::Country& country : loaded) {
        countryStrings.push_back(country.name);
        countriesDict[country.code] = country;
        // Moved last, because the two lines above still need the name and the code. For a repeated
        // code the dictionary keeps the last country, while the list keeps each one.
        countries.push_back(std::move(country));
    }
}

void Vendor::LoadSavedPlayers() {
    for (const int id : Kelm::DataManagement::GetUsersSaved()) {
        // Caught per account, so one corrupted profile does not keep the others from loading.
        try {
            LoadSavedPlayer(id);
        } catch (const std::exception& e) {
            Log::Error("Player {} user data could not be read: {}", id, e.what());
            const std::string question = fmt::format(
                "Player {} user data corrupted. Would you like to delete it and login again to "
                "restore the last saved version of it?",
                id);
            PlayerDialogs* ui = gameUI();
            if (ui == nullptr) {
                Log::Warning("No dialog to ask: {}", question);
                continue;
            }
            // The id is captured by value because the answer can come after this loop has moved
            // on. The folder is deleted only on confirmation.
            ui->Confirm(question, [id] {
                if (auto deleted =
                        FileSystem::DeleteDirectory(Kelm::DataManagement::GetUserDataPath(id));
                    !deleted) {
                    Log::Error("Could not delete the account folder: {}", deleted.Error());
                }
            });
        }
    }
    // Means the pass has finished, not that each account loaded.
    savedPlayersLoaded = true;
}

void Vendor::LoadSavedPlayer(int userId) {
    // A queued save may be newer than the file on disk, so it is written out before the read.
    FlushDataFiles();
    const fs::path path = Kelm::DataManagement::GetUserDataPath(userId) / "player" / ProfileFile;
    // A missing profile is logged and skipped, whereas one that cannot be read throws, which makes
    // LoadSavedPlayers offer to delete it.
    if (!FileSystem::IsFile(path)) {
        Log::Error("Could not load file: {}", path.string());
        return;
    }
    auto bytes = FileSystem::ReadFile(path);
    if (!bytes) {
        throw std::runtime_error(bytes.Error());
    }
    std::string json;
    bool hadAuth = false;
    std::shared_ptr<Kelm::PlayerData> profile;
    try {
        json = CompressString::StringCompressor::Decompress(bytes.Value());
        profile = ReadProfile(json, userId, hadAuth);
    } catch (const std::exception& e) {
        // Adds the path, since the errors from decompressing and parsing need not say which file
        // failed.
        throw std::runtime_error(path.string() + ": " + e.what());
    }
    savedPlayers[profile->id] = profile;
    if (hadAuth) {
        RemoveAuthFromProfileFile(path, json);
    }
}

void Vendor::DeleteSavedPlayer(int userId, bool noSave) {
    // Drained first, so a write still queued for this account cannot land after the deletion and
    // bring files back.
    FlushDataFiles();
    savedPlayers.erase(userId);
    if (!noSave) {
        if (auto deleted =
                FileSystem::DeleteDirectory(Kelm::DataManagement::GetUserDataPath(userId));
            !deleted) {
            Log::Error("Could not delete the account folder: {}", deleted.Error());
        }
    }
}

std::optional<Kelm::Names> Vendor::ReadNames(const std::string& name) const {
    // The cast only satisfies GetAndPool's signature: with pooling off it looks into the pool but
    // adds nothing, so the store stays unchanged.
    auto asset = const_cast<Vendor*>(this)->GetAndPool<TextAsset>(name, "Data", false);
    if (!asset) {
        Log::Error("The name list {} is missing", name);
        return std::nullopt;
    }
    Kelm::Names names;
    if (auto read = Engine::Json::FromText(asset->text, names, name); !read) {
        Log::Error("The name list {} could not be read: {}", name, read.Error());
        return std::nullopt;
    }
    return names;
}

// Unlike ReadNames, reports a missing list as an empty one, which then replaces what the caller
// held.
std::vector<Kelm::MassName> Vendor::ReadMassNames(const std::string& name) const {
    std::vector<Kelm::MassName> names;
    auto asset = const_cast<Vendor*>(this)->GetAndPool<TextAsset>(name, "Data", false);
    if (!asset) {
        Log::Error("The name list {} is missing", name);
        return names;
    }
    if (auto read = Engine::Json::FromText(asset->text, names, name); !read) {
        Log::Error("The name list {} could not be read: {}", name, read.Error());
    }
    return names;
}

void Vendor::LoadNames() {
    LoadGenericNames();
    LoadMassNames();
}

void Vendor::LoadGenericNames() {
    // A list that fails to load leaves the current names in place.
    if (auto male = ReadNames("names-male")) {
        namesM = std::move(*male);
    }
    if (auto female = ReadNames("names-female")) {
        namesF = std::move(*female);
    }
    Log::Info(
        "Loaded {} male first names, {} male last names, {} female first names and {} "
        "female last names.",
        namesM.firstNames.size(), namesM.lastNames.size(), namesF.firstNames.size(),
        namesF.lastNames.size());
}

void Vendor::LoadMassNames() {
    massFirstNames = ReadMassNames("forenames-dataset");
    massLastNames = ReadMassNames("surnames-dataset");
    Log::Info("Loaded {} mass first names and {} mass last names.", massFirstNames.size(),
              massLastNames.size());
}

void Vendor::LoadCareer() {
    if (!myPlayerData) {
        Log::Error("Could not load career seasons: no current player");
        return;
    }
    const int account = myPlayerData->id;
    const fs::path path = Kelm::DataManagement::GetUserDataPath(account) / "misc" / "CAREER";
    // Another account's seasons never stay behind.
    auto forgetOtherAccount = [this, account] {
        // A failed reload for the same account keeps its seasons; only a change of account clears
        // them. With owner 7, a failure for account 7 changes nothing, while one for account 9
        // empties the list and makes 9 the owner.
        if (careerOwner != account) {
            careerSeasons.clear();
            careerOwner = account;
        }
    };
    if (!FileSystem::IsFile(path)) {
        Log::Error("Could not load career seasons file: {}", path.string());
        forgetOtherAccount();
        return;
    }
    std::vector<Kelm::Career::Season> seasons;
    try {
        auto bytes = FileSystem::ReadFile(path);
        if (!bytes) {
            throw std::runtime_error(bytes.Error());
        }
        const std::string json = CompressString::StringCompressor::Decompress(bytes.Value());
        if (auto read = Engine::Json::FromText(json, seasons, "CAREER"); !read) {
            throw std::runtime_error(read.Error());
        }
    } catch (const std::exception& e) {
        Log::Error("Could not read career seasons file {}: {}", path.string(), e.what());
        forgetOtherAccount();
        return;
    }
    // Reached only after the whole file has been parsed, so a broken file never leaves a
    // half-replaced career.
    careerSeasons.clear();
    for (std::size_t i = 0; i < seasons.size(); ++i) {
        auto season = std::make_shared<Kelm::Career::Season>(std::move(seasons[i]));
        // The number comes from the position in the file, not from a stored value: the first
        // season, at index 0, gets 1.
        season->Number = static_cast<int>(i) + 1;
        for (auto& challenge : season->challenges) {
            // Needs the shared pointer made above, so the link can be set only once the season is
            // in its final place.
            challenge.SetSeason(season);
        }
        careerSeasons.push_back(std::move(season));
    }
    careerOwner = account;
    Log::Info("Loaded {} career seasons.", careerSeasons.size());
}

void Vendor::LoadTuner(bool createIfNotExist) {
    (void)createIfNotExist;
    if (!myPlayerData) {
        Log::Error("Could not load tuner: no current player");
        return;
    }
    const int account = myPlayerData->id;
    const fs::path path = Kelm::DataManagement::GetUserDataPath(account) / "misc" / "TUNER";
    // Same rule as in LoadCareer: the old tuner survives a failed reload unless it belongs to
    // another account.
    auto forgetOtherAccount = [this, account] {
        if (tunerOwner != account) {
            myTuner.reset();
            tunerOwner = account;
        }
    };
    if (!FileSystem::IsFile(path)) {
        Log::Error("Could not load tuner file: {}", path.string());
        forgetOtherAccount();
        return;
    }
    try {
        auto bytes = FileSystem::ReadFile(path);
        if (!bytes) {
            throw std::runtime_error(bytes.Error());
        }
        // Filled apart from myTuner and published only after a successful parse, so a failure
        // keeps the previous tuner whole.
        auto tuner = std::make_shared<Kelm::Tuner>();
        const std::string json = CompressString::StringCompressor::Decompress(bytes.Value());
        if (auto read = Engine::Json::FromText(json, *tuner, "TUNER"); !read) {
            throw std::runtime_error(read.Error());
        }
        // The id is fixed here, whatever the file held.
        tuner->id = "TUNER";
        myTuner = std::move(tuner);
        tunerOwner = account;
    } catch (const std::exception& e) {
        Log::Error("Could not read tuner file {}: {}", path.string(), e.what());
        forgetOtherAccount();
    }
}

// --- Pool and sounds ----------------------------------------------------------------

void Vendor::ClearPoolUnused() {
    // Removes only entries whose asset is null; a pooled asset stays even if nothing else holds
    // it.
    const std::size_t removed =
        std::erase_if(pool, [](const auto& entry) { return entry.second.asset == nullptr; });
    Log::Info("Pruned {} null assets from pool.", removed);
}

void Vendor::PlayAudioClip(const std::shared_ptr<Engine::AudioClip>& clip) {
    // A missing source or a null clip is silently ignored, so callers can pass on the result of
    // GetAndPool unchecked.
    if (Engine::AudioSource* source = audio.Get(); source != nullptr && clip) {
        source->PlayOneShot(clip);
    }
}

void Vendor::PlaySFXClick() {
    // Pooled, so after the first successful load further clicks reuse the clip without reading its
    // file again.
    PlayAudioClip(GetAndPool<Engine::AudioClip>("Click", "Sounds", true));
}

void Vendor::Reflect(Engine::TypeBuilder<Vendor>& t) {
    t.Field("mainGameUI", &Vendor::mainGameUI)
        .Field("friendColor", &Vendor::friendColor)
        .Field("seeker", &Vendor::seeker);
}

TAVRIN_REGISTER_COMPONENT(Vendor);
TAVRIN_BOOT_HOOK(VendorCacheMainThread, &Vendor::CacheMainThread);
