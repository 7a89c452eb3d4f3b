#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "Scripts/Content/Activity.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Country.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/MassName.h"
#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Content/Multiplayer/OnlineEventType.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Names.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceFormat.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/RiderDisciplineType.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/TeamRanking.h"
#include "Scripts/Content/TeamRole.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/EnumNames.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/OrderedTable.h"
#include "Scripts/Core/PropertyList.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Unit.h"
#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Audio/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Graph/PathSeeker.h"
#include "engine/Math/Color.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/Json.h"
#include "engine/Services/OrderedFileWriter.h"
#include "engine/Services/Result.h"

class PlayerDialogs;
class SyncUserData;
namespace Kelm::Bluetooth {
class BracBluetoothManager;
}

// The player's data store and service object. It owns every record of the signed-in
// player for the lifetime of the login.
class Vendor : public Engine::Component {
    TAVRIN_COMPONENT(Vendor, Engine::Component)
public:
    // The fields set on the scene object: the global menu container and the friend colour.
    static void Reflect(Engine::TypeBuilder<Vendor>& t);
    static Vendor* Instance() { return instance.Get(); }

    // The main thread's numeric id, recorded before the first scene; read for diagnostics.
    static inline int s_MainThreadId = 0;
    static void CacheMainThread();

    // The Bluetooth manager, set by the Bluetooth component while it lives (it owns it).
    static inline Kelm::Bluetooth::BracBluetoothManager* Bluetooth = nullptr;

    // Copies every read-write property of T whose value in source is not null.
    template <HasPropertyList T>
    static void CopyValues(T& target, const T& source) {
        PropertyList<T>::Get().CopyAll(target, source);
    }

    // The member whose name equals the text, without regard to case; throws
    // std::invalid_argument for a name that is not a member.
    template <NamedEnum T>
    static T ParseEnum(std::string_view text) {
        if (auto member = FindEnumByName<T>(text)) {
            return *member;
        }
        throw std::invalid_argument("Requested value '" + std::string(text) + "' was not found.");
    }

    // Returns the first element and leaves the caller with the rest, in order. The array
    // must not be empty.
    template <typename T>
    static T Shift(std::vector<T>& array) {
        if (array.empty()) {
            throw std::out_of_range("Shift of an empty array");
        }
        T first = std::move(array.front());
        array.erase(array.begin());
        return first;
    }

    // Fisher-Yates from the last index down, drawing from the game's random source, so a
    // seeded run shuffles the same way every time.
    template <typename T>
    static void Shuffle(std::vector<T>& array) {
        if (array.size() < 2) {
            return;
        }
        Engine::RandomSource& random = GameRandom::Source();
        for (std::size_t i = array.size() - 1; i >= 1; --i) {
            const auto pick = static_cast<std::size_t>(random.NextRaw() % (i + 1));
            std::swap(array[i], array[pick]);
        }
    }

    template <typename T>
    using Table = OrderedTable<std::string, std::shared_ptr<T>>;

    // --- Game constants -------------------------------------------------------------
    static constexpr char _dirSeparator = std::filesystem::path::preferred_separator;
    // The web service's base address (no trailing slash): the setting TAVRIN_WEB_URL as the
    // program started, else the local web service's default address.
    static const std::string Host;
    // The same setting as it stands now (the environment may change while a test runs).
    static std::string CurrentHost();
    static constexpr int LayerMaskIgnoreAndPlayers =
        ~((1 << 2) | (1 << 8) | (1 << 9) | (1 << 18) | (1 << 19));
    static constexpr int LayerMaskIgnoreWaterPlayers =
        ~((1 << 2) | (1 << 4) | (1 << 8) | (1 << 9) | (1 << 18) | (1 << 19));
    static constexpr int LayerMaskIgnoreWaterPlayersRf = ~(
        (1 << 2) | (1 << 4) | (1 << 8) | (1 << 9) | (1 << 18) | (1 << 19) | (1 << 21) | (1 << 23));
    static constexpr int PedallingStyles = 7;
    static constexpr int MaxTeamRoster = 20;
    static constexpr int BankruptcyThreshold = -100000;
    static constexpr int TeamlessRidersCount = 10;
    static constexpr int MaxTeamlessRiders = 20;
    static inline const std::map<Kelm::TeamRanking, int> TeamRankingThresholds = {
        {Kelm::TeamRanking::WorldTour, 6000}, {Kelm::TeamRanking::ProTeam, 2000}};
    static inline const Engine::Color Gold{0.843f, 0.0f, 1.0f, 1.0f};
    static inline const std::string TTCircuitError =
        "Time trials can not take place on a circuit. Select a route that isn't a circuit.";

    // Country codes weighted by how often generated people come from them (330 entries).
    static std::vector<std::string> CountriesCommon();
    // The application's version text read as a number ("0.1.0" reads as 0.1).
    static double Version();
    // Sets the layer of the object and of all its descendants, depth first.
    static void SetLayerRecursively(Engine::GameObject& object, int layer);
    // Debugging: the loaded scenes to the log; the direct children of an object, a line each.
    static void LogActiveScenes();
    static void AppendChildNames(const Engine::GameObject& parent, std::string& sb);
    static std::string GetChildNamesCommaSeparated(const Engine::GameObject& parent);

    // --- Store state ----------------------------------------------------------------
    struct PoolEntry {
        std::type_index type = typeid(void);
        std::shared_ptr<void> asset;
    };
    std::map<std::string, PoolEntry> pool;
    Engine::Handle<Engine::AudioSource> audio;
    bool savedPlayersLoaded = false;
    bool loadedAllDataFiles = false;
    bool toSync = false;
    // Set by the world while a ride runs: the cloud sync and the career's bankruptcy check
    // wait until it ends.
    bool rideInProgress = false;
    Engine::Handle<SyncUserData> sync;
    std::shared_ptr<Kelm::PlayerData> myPlayerData;
    std::shared_ptr<Kelm::OnlinePlayer> myOnlinePlayer;
    std::shared_ptr<Kelm::Tuner> myTuner;
    std::vector<Kelm::Country> countries;
    std::vector<std::string> countryStrings;
    std::vector<std::shared_ptr<Kelm::Career::Season>> careerSeasons;
    Kelm::Names namesM;
    Kelm::Names namesF;
    std::vector<Kelm::MassName> massFirstNames;
    std::vector<Kelm::MassName> massLastNames;
    std::vector<std::string> lastNames;
    std::map<std::string, std::string> resourcePaths;
    bool OfflineMode() const { return offlineMode; }
    void SetOfflineMode(bool value) { offlineMode = value; }
    // False when the start found that the data folder cannot be written: nothing is saved or
    // synced then, and the player was told once (DataFolderNotice).
    bool DataFolderWritable() const { return dataFolderWritable; }
    // What the player is told when the data folder cannot be written, with its place.
    static std::string DataFolderNotice();
    // The store's own menu container (child "UI"): its notices and confirmations go there.
    PlayerDialogs* gameUI() const;
    std::map<int, std::shared_ptr<Kelm::PlayerData>> savedPlayers;
    Table<Kelm::Team> teams;
    Table<Kelm::Rider> riders;
    Table<Kelm::Map> maps;
    Table<Kelm::Race> races;
    Table<Kelm::Route> routes;  // key: route id, "#", the map's sceneId
    Table<Kelm::Staff> staffs;
    Table<Kelm::RaceResult> raceResults;
    Table<Kelm::Sponsor> sponsors;
    Table<Kelm::KitItem> kitItems;
    Table<Kelm::KitItem> kitItemsRemote;
    Table<Kelm::Workout> workouts;
    Table<Kelm::Activity> activities;
    std::vector<Kelm::OnlineEvent> onlineEvents;
    std::map<std::string, Kelm::Country> countriesDict;
    Engine::Handle<Engine::AudioListener> audioListener;
    Engine::Handle<PlayerDialogs> mainGameUI;
    // The path-request component route finding uses, set on the scene object.
    Engine::Handle<Engine::PathSeeker> seeker;
    Engine::Color friendColor{0.0f, 1.0f, 0.0f, 1.0f};

    // The built-in content the pool and the start-up loads read (the shared index unless
    // a test gives its own).
    std::shared_ptr<const Engine::ContentIndex> content;

    // Every created team (drafts left out) by season points, highest first.
    std::vector<std::shared_ptr<Kelm::Team>> TeamsOrderedPoints() const;

    // --- Interfaces -----------------------------------------------------------------
    SyncUserData* GetSync() const;
    void Sync();
    void CheckResourceIntegrity();
    void LoadCountries();
    void LoadSavedPlayers();
    // Throws when the profile cannot be decompressed or read.
    void LoadSavedPlayer(int userId);
    void LoadNames();
    void LoadGenericNames();
    void LoadMassNames();
    void LoadCareer();
    void LoadTuner(bool createIfNotExist);
    // Removes the account and, unless noSave, deletes the folder it was found under.
    void DeleteSavedPlayer(int userId, bool noSave);
    void Logout() { loadedAllDataFiles = false; }
    bool GetIsSavedPlayersLoaded() const { return savedPlayersLoaded; }

    // --- Account and settings ---------------------------------------------------------
    // Makes the account the current player: a new auth key and a newer application version
    // are stored (and marked for sync), the tuner is loaded and the settings applied.
    void SetMyPlayer(std::shared_ptr<Kelm::PlayerData> account, const std::string& auth);
    // The current player's value of the setting, else its default; the zero value for an id
    // that names no setting. A stored value that does not convert, or lies outside the
    // setting's range, is logged and reads as the default. T is bool, int or float.
    template <typename T>
    T GetSetting(const std::string& id) const;
    // Pushes the settings into the systems that hold them.
    void UpdateMySettings();
    // One e-mail address without display name or angle brackets, at most 254 characters.
    static bool IsValidEmail(const std::string& email);

    // A template or asset by name and group: pooled, else from an opened content bundle,
    // else from the built-in content (group folder in lower case). Null when none.
    template <typename T>
    std::shared_ptr<T> GetAndPool(const std::string& name, const std::string& group,
                                  bool shouldPool);
    void ClearPoolUnused();
    void PlayAudioClip(const std::shared_ptr<Engine::AudioClip>& clip);
    void PlaySFXClick();

    // --- Player data files ----------------------------------------------------------
    static constexpr const char* ProfileFile = "USERDATA";
    // The account's auth key lives here, mode 0600, outside every dataset (never synced).
    static constexpr const char* AuthKeyFile = "auth.key";
    // Sets loadedAllDataFiles: from then on a downloaded file is loaded as it arrives.
    void LoadAllUserDataFiles();
    void LoadDataFile(const std::string& file, const std::string& dataset);
    void HandlePlayerJson(const std::string& id, const std::string& json);
    void HandleMapsJson(const std::string& id, const std::string& json);
    void HandleRacesJson(const std::string& id, const std::string& json);
    void HandleRidersJson(const std::string& id, const std::string& json);
    void HandleRoutesJson(const std::string& id, const std::string& json);
    void HandleTeamsJson(const std::string& id, const std::string& json);
    void HandleStaffJson(const std::string& id, const std::string& json);
    void HandleRaceResultsJson(const std::string& id, const std::string& json);
    void HandleSponsorsJson(const std::string& id, const std::string& json);
    void HandleKitItemsJson(const std::string& id, const std::string& json);
    void HandleWorkoutsJson(const std::string& id, const std::string& json);
    void HandleActivitiesJson(const std::string& id, const std::string& json);

    // Writes the record as the data file of the current account, or with a null record
    // deletes the file locally and on the web service. False when the write was refused or
    // failed at once; a failure of the background write shows at the next flush.
    template <Engine::JsonRecord T>
    bool SaveDataFile(const std::string& file, const std::string& dataset, const T* record,
                      bool shouldSync) {
        if (record == nullptr) {
            DeleteDataFile(file, dataset, shouldSync);
            return true;
        }
        const std::string* authKey = nullptr;
        if constexpr (std::is_same_v<T, Kelm::PlayerData>) {
            authKey = &record->auth;
        }
        return WriteDataFile(
            file, dataset, record->created, [record] { return Engine::Json::ToText(*record); },
            shouldSync, authKey);
    }
    // Throws std::runtime_error when the file cannot be written.
    static bool WriteFileIfDifferent(const std::filesystem::path& path,
                                     std::span<const std::uint8_t> bytes);
    void SetToSync() { toSync = true; }
    // Blocks until every queued save and delete of a data file is on disk. Saves are handed
    // to a background writer; the store drains it before it reads files back and when it
    // goes, and a sync must drain it before it lists or reads the account's files. Returns
    // the files whose writes failed since the last report.
    std::vector<std::filesystem::path> FlushDataFiles();
    // The SHA-1s of data files by size, time and inode: a sync listing passes it to
    // DataManagement::GetDataFiles so that only changed files are hashed again.
    std::shared_ptr<Kelm::DataFileHashes> dataFileHashes = std::make_shared<Kelm::DataFileHashes>();

    static Engine::Result<std::vector<std::uint8_t>> ReadFileBytes(
        const std::filesystem::path& path);
    static Engine::Result<std::string> ReadFile(const std::filesystem::path& path);
    static Engine::Status WriteFile(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes);
    static Engine::Status WriteFile(const std::filesystem::path& path, std::string_view text);
    static bool FileExists(const std::filesystem::path& path);
    static Engine::Status DeleteFile(const std::filesystem::path& path);
    static Engine::Status DeleteDirectory(const std::filesystem::path& path);

    static std::string GetMD5checksum(std::span<const std::uint8_t> bytes);
    // Over the text's ASCII bytes; each non-ASCII character counts as a question mark.
    static std::string GetMD5checksum(std::string_view text);
    static std::vector<std::uint8_t> GzipCompress(std::string_view text);
    static std::string GzipDecompress(std::span<const std::uint8_t> bytes);

    // Seconds from 1970-01-01 00:00:00 to the date; with local, the date is local wall-clock
    // time and the current UTC offset is subtracted first. Double precision: a float would
    // lose minutes at today's dates.
    static double DateTimeToUnixTimeStamp(const Engine::DateTime& date, bool local = false);
    static std::int64_t DateTimeToUnixTimeStampInt(const Engine::DateTime& date,
                                                   bool local = false);
    static double DateTimeToUnixTimeStampDouble(const Engine::DateTime& date, bool local = false);
    // The current time as whole Unix seconds (UTC).
    static double Timestamp();

    // The auth key stored for an account; empty when there is none.
    static std::string ReadAuthKey(int userId);

    // --- Record factories, saves and deletes ----------------------------------------
    // A factory makes a draft (created false) with a new id, already in its table; the
    // screen that confirms it sets created and saves it. Throws std::logic_error when the
    // new id is taken.
    std::shared_ptr<Kelm::Team> NewTeam();
    std::shared_ptr<Kelm::Rider> NewRider();
    std::shared_ptr<Kelm::Race> NewRace();
    // Not a record: the caller adds it to its race.
    static Kelm::RaceStage NewRaceStage(const Engine::DateTime& start);
    // From the country, or the current profile's country when none is given.
    std::shared_ptr<Kelm::Staff> NewStaff(std::optional<Kelm::Country> fromCountry = {});
    std::shared_ptr<Kelm::RaceResult> NewRaceResult();
    std::shared_ptr<Kelm::KitItem> NewKitItem();
    std::shared_ptr<Kelm::Activity> NewActivity();
    std::shared_ptr<Kelm::Workout> NewWorkout();

    // A save puts the record into its table under its id and writes its file (a draft is
    // kept in the table and not written). A team's file only ever holds a name that keeps the
    // name rules: while the live record holds a refused name, the file keeps its stored one.
    // A save is false when the record could not be written (a null record, a draft, a
    // refused name without a stored one, a write that failed at once).
    bool SaveTeam(const std::shared_ptr<Kelm::Team>& team, bool shouldSync);
    bool SaveRider(const std::shared_ptr<Kelm::Rider>& rider, bool shouldSync);
    bool SaveRace(const std::shared_ptr<Kelm::Race>& race, bool shouldSync);
    // Fails (logged, nothing written) when the route's map is not loaded.
    void SaveRoute(const std::shared_ptr<Kelm::Route>& route, bool shouldSync);
    void SaveStaff(const std::shared_ptr<Kelm::Staff>& staff, bool shouldSync);
    bool SaveRaceResult(const std::shared_ptr<Kelm::RaceResult>& raceResult, bool shouldSync);
    void SaveKitItem(const std::shared_ptr<Kelm::KitItem>& kitItem, bool shouldSync);
    bool SaveActivity(const std::shared_ptr<Kelm::Activity>& activity, bool shouldSync);
    void SaveWorkout(const std::shared_ptr<Kelm::Workout>& workout, bool shouldSync);
    bool SavePlayerData(bool shouldSync);

    // A delete takes the record out of its table; unless noSave, a created record's file is
    // deleted here and on the web service.
    void DeleteTeam(const std::shared_ptr<Kelm::Team>& team, bool noSave = false);
    // Deletes the team and leaves nothing that names it: its staff are deleted and its riders
    // are saved teamless. Its sponsorships live in its own file and go with it.
    void DissolveTeam(const std::shared_ptr<Kelm::Team>& team);
    void DeleteRider(const std::shared_ptr<Kelm::Rider>& rider, bool noSave = false);
    void DeleteRace(const std::shared_ptr<Kelm::Race>& race, bool noSave = false);
    void DeleteRoute(const std::shared_ptr<Kelm::Route>& route, bool noSave = false);
    void DeleteStaff(const std::shared_ptr<Kelm::Staff>& staff, bool noSave = false);
    void DeleteKitItem(const std::shared_ptr<Kelm::KitItem>& kitItem, bool noSave = false);
    void DeleteActivity(const std::shared_ptr<Kelm::Activity>& activity, bool noSave = false);
    void DeleteWorkout(const std::shared_ptr<Kelm::Workout>& workout, bool noSave = false);

    // The first instant at or after date that is a whole multiple of step counted from
    // 0001-01-01 00:00; the kind of date is kept.
    static Engine::DateTime RoundUpDate(const Engine::DateTime& date, const Engine::TimeSpan& step);
    static inline const Engine::TimeSpan QuarterHour =
        Engine::TimeSpan::FromTicks(15 * Engine::TimeSpan::TicksPerMinute);

    // --- Formatters and lookups -----------------------------------------------------
    static std::string GetDistanceString(float dist, Unit unit = Unit::Auto);
    static std::string GetDistanceStringGranular(float dist, Unit unit = Unit::Auto);
    static std::string GetSpeedString(float speed, Unit unit = Unit::Auto);
    static std::string GetTimeString(float t);
    static std::string GetHashedTimeString(float t);
    static std::string GetHashedTimeStringSmall(float t, bool withMs = false);
    static std::string GetHashedTimeStringSmallSpaces(float t);
    static std::string GetNaturalTimeString(float t);
    static std::string AddOrdinal(int num);
    static std::string FormatBytes(std::int64_t byteCount);
    static std::string GetWeightString(float weightKg);
    static std::string ToTruncStringTwoDecimals(double value);
    static std::string ToTruncStringTwoDecimals(float value);
    static std::string FormatDateWithOrdinal(const Engine::DateTime& dt);
    static Engine::DateTime UnixTimeStampToDateTime(double unixTimeStamp, bool local = false);
    // Throws std::invalid_argument when start is not before end.
    static Engine::DateTime RandomDate(const Engine::DateTime& start, const Engine::DateTime& end);
    static Engine::DateTime SetYear(const Engine::DateTime& date, int newYear);
    static std::string GetRankingName(Kelm::TeamRanking teamRanking);
    static int GetRankingWeight(Kelm::TeamRanking ranking);
    static std::string GetTeamRoleName(Kelm::TeamRole teamRole);
    static std::string GetTeamRoleDescription(Kelm::TeamRole teamRole);
    static std::string GetRiderDisciplineTypeName(Kelm::RiderDisciplineType riderDisciplineType);
    static std::string GetRaceTypeName(Kelm::RaceTypes type);
    static std::string GetRaceFormatName(Kelm::RaceFormat format);
    static std::string GetRaceFormatNameShort(Kelm::RaceFormat format);
    static std::string GetOnlineEventTypeName(Kelm::OnlineEventType type, Kelm::RaceFormat format);
    static std::string GetFrameKind(std::string_view kind);
    static std::string GetBreaksKind(std::string_view kind);
    static std::string GetTeamHealthLabel(float health);
    static std::string GetDifficultyFromSession(float diff);
    // Throws std::invalid_argument for a type that is not one of the eight garment types.
    static float GetMaxWeightForKit(std::string_view type);
    // Reads the store's maps for a one-day race or stage.
    std::string GetRaceMapName(const Kelm::Race& race) const;

    Kelm::Country GetCountry(const std::string& code) const;
    std::optional<Kelm::Country> GetCountryByName(const std::string& name) const;
    std::shared_ptr<Kelm::Team> GetTeam(const std::string& key) const;
    int GetRiderCount(const std::shared_ptr<Kelm::Team>& team) const;
    std::shared_ptr<Kelm::Rider> GetFirstRider() const;
    int GetRankingPos(const std::shared_ptr<Kelm::Team>& team) const;
    std::shared_ptr<Kelm::KitItem> GetKitItem(const std::string& id) const;
    std::optional<std::string> GetKitItemId(const std::string& id) const;
    static bool ValidDataFile(const std::filesystem::path& file);

    template <NamedEnum E>
    static std::optional<std::string> EnumToString(E enumValue) {
        return EnumName(enumValue);
    }
    static std::string IDIFY(std::string_view str);
    static std::filesystem::path GetUserDataPath();
    // Throws std::invalid_argument for an odd length or a character that is not hex.
    static std::vector<std::uint8_t> HexStringToBytes(std::string_view hexString);
    // 0 for a result without finishing rows.
    static float GetParticipantMultiplier(const Kelm::RaceResult& raceResult, int position);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<Vendor> instance;

    Engine::OrderedFileWriter& DataWriter();
    // Queues the bytes as the file's content unless they equal its latest queued or stored
    // content; true when queued. With `syncWhenWritten` the sync flag is set once they are on
    // disk.
    bool QueueFileIfDifferent(const std::filesystem::path& path, std::vector<std::uint8_t> bytes,
                              bool syncWhenWritten);
    // Shows the failures of background saves as save errors; returns the files not written.
    std::vector<std::filesystem::path> ReportWriteFailures();
    bool WriteDataFile(const std::string& file, const std::string& dataset, bool created,
                       const std::function<std::string()>& json, bool shouldSync,
                       const std::string* authKey);
    void DeleteDataFile(const std::string& file, const std::string& dataset, bool shouldSync);
    // The current account's file for a record: the dataset name must be valid and the file
    // name one the loader reads back. None (logged) otherwise.
    std::optional<std::filesystem::path> DataFilePath(const std::string& file,
                                                      const std::string& dataset) const;
    // The current account's dataset folder; none (logged) without a current account or for
    // an unsafe dataset name.
    std::optional<std::filesystem::path> DatasetFolder(const std::string& dataset) const;
    // Reads one data file of the dataset at a path already checked to lie inside it.
    void LoadDataFileAt(const std::filesystem::path& path, const std::string& file,
                        const std::string& dataset);
    // Reads a profile, taking an "auth" key out of its JSON into the key file of the account
    // folder (the profile's own id when none is given). Throws for a profile that is not
    // JSON, whose id is not a positive 32-bit number, or whose id is not the given folder's.
    // Returns the profile and whether the JSON still carried a key that may now be taken out of the
    // profile's file.
    std::shared_ptr<Kelm::PlayerData> ReadProfile(const std::string& json,
                                                  std::optional<int> folderId, bool& hadAuth) const;
    // Rewrites a profile file without its "auth" key.
    static void RemoveAuthFromProfileFile(const std::filesystem::path& file,
                                          const std::string& json);
    static bool StoreAuthKey(int userId, const std::string& auth);
    template <typename T>
    std::shared_ptr<T> ReadRecord(const std::string& id, const std::string& json,
                                  const char* what) const;
    template <typename T>
    std::shared_ptr<T> ReadRecordFrom(const std::string& id, const Engine::JsonNode& node,
                                      const char* what) const;
    template <typename T>
    void StoreRecord(Table<T>& table, const std::string& id, const std::string& json,
                     const char* what);
    template <typename T>
    std::shared_ptr<T> AddDraft(Table<T>& table);
    template <typename T>
    bool SaveInto(Table<T>& table, const std::shared_ptr<T>& record, const char* dataset,
                  bool shouldSync);
    template <typename T>
    void DeleteFrom(Table<T>& table, const std::shared_ptr<T>& record, const char* dataset,
                    bool noSave);
    void SyncAtEndOfFrame();
    void ScheduleEndOfFrame();
    const Engine::ContentIndex& Content() const;
    std::optional<Kelm::Names> ReadNames(const std::string& name) const;
    std::vector<Kelm::MassName> ReadMassNames(const std::string& name) const;
    static std::string LookupGroupCategory(const std::string& group);

    bool offlineMode = false;
    bool dataFolderWritable = true;
    // The notice waits for the menu container when the store starts before it.
    bool dataFolderNoticePending = false;
    void TellDataFolderUnwritable();
    std::shared_ptr<Engine::OrderedFileWriter> dataWriter;
    Engine::Handle<PlayerDialogs> storeUI;
    // The account whose seasons and tuner are loaded (0: none yet).
    int careerOwner = 0;
    int tunerOwner = 0;
    bool alive = false;
};

template <typename T>
std::shared_ptr<T> Vendor::GetAndPool(const std::string& name, const std::string& group,
                                      bool shouldPool) {
    const std::string key = group + "_" + name;
    if (auto pooled = pool.find(key); pooled != pool.end()) {
        Engine::Log::Info("[P] Getting {}/{}", group, name);
        if (pooled->second.type != typeid(T)) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(pooled->second.asset);
    }
    std::shared_ptr<T> asset;
    std::string foundPrefix = "[A] Getting ";
    std::string nullPrefix = "Null Get: ";
    const RemoteAssetManager* remote = RemoteAssetManager::Instance();
    Engine::ContentBundle* bundle = remote ? remote->BundleOf(key) : nullptr;
    if (bundle != nullptr) {
        foundPrefix = "AssetBundle [A] Getting ";
        nullPrefix = "AssetBundle Null Get: ";
        if (auto file = bundle->FindAsset(remote->AssetsRemote.at(key)->name)) {
            asset = T::LoadResource(*file, name);
        }
    } else if (auto file = Content().Find(LookupGroupCategory(group), name)) {
        asset = T::LoadResource(*file, name);
    }
    if (!asset) {
        Engine::Log::Info("{}{}, {}", nullPrefix, name, group);
        return nullptr;
    }
    Engine::Log::Info("{}{}/{}", foundPrefix, group, name);
    if (shouldPool) {
        pool[key] = PoolEntry{typeid(T), asset};
    }
    return asset;
}
