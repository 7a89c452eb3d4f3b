// Loading a whole account (2,000 riders, 100 teams, 300 races, 500 results) from disk into
// the data store, cold and warm cache, beside reading, gunzipping and parsing the same files;
// saving one changed record; saving 150 riders after a race (main-thread time and time until
// durable) beside a plain write, fsync and rename of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Gzip.h"
#include "engine/Services/Json.h"

namespace {

namespace fs = std::filesystem;

// The store's player id and the folder that is counted, dropped from cache and read back must
// agree, so both come from this constant.
constexpr int AccountId = 4242;

// Owns the data folder on disk for one benchmark: points the file system at it on construction and
// deletes it with everything inside on destruction. The process id in the name keeps two runs at
// once apart, but two Accounts alive in one process would share a folder.
struct Account {
    fs::path folder;
    std::size_t files = 0;
    std::size_t bytes = 0;

    Account() {
        folder = fs::temp_directory_path() / ("tavrin-bench-" + std::to_string(::getpid()));
        Engine::FileSystem::SetDataFolder(folder);
    }
    ~Account() {
        // The overload taking an error code reports a failed removal there instead of throwing a
        // filesystem error, which would end the program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// Writes the account through the store's own save path.
void Populate(Vendor& store, Account& account) {
    for (int i = 0; i < 100; ++i) {
        Kelm::Team team;
        team.name = "Team " + std::to_string(i);
        team.seasonPoints = i * 37;
        store.SaveDataFile("team-" + std::to_string(i), "teams", &team, false);
    }
    for (int i = 0; i < 2000; ++i) {
        Kelm::Rider rider;
        rider.teamId = "team-" + std::to_string(i % 120);
        rider.stats.fitness = static_cast<float>(i % 100) / 100.0f;
        rider.stats.fatigue = static_cast<float>(i % 37) / 37.0f;
        rider.Set("s_note", "rider " + std::to_string(i));
        store.SaveDataFile(Kelm::DataManagement::GenerateUUID(), "riders", &rider, false);
    }
    for (int i = 0; i < 300; ++i) {
        Kelm::Race race;
        race.name = "Race " + std::to_string(i);
        race.mapId = "Coast";
        race.type = i % 3 == 0 ? Kelm::RaceTypes::StageRace : Kelm::RaceTypes::OneDayRace;
        // Every third race is a stage race with 5 stages and the others have none: 100 stage races
        // and 200 one-day races.
        race.stages.resize(i % 3 == 0 ? 5 : 0);
        store.SaveDataFile(Kelm::DataManagement::GenerateUUID(), "races", &race, false);
    }
    for (int i = 0; i < 500; ++i) {
        Kelm::RaceResult result;
        result.results.resize(60);
        for (int r = 0; r < 60; ++r) {
            // Each result names 60 different riders, and the window moves on by 7 per result and
            // wraps at 2000: result 1 holds 7 to 66, result 285 holds 1995 to 1999 and then 0 to
            // 54.
            result.results[r].riderId = "rider-" + std::to_string((i * 7 + r) % 2000);
        }
        store.SaveDataFile(Kelm::DataManagement::GenerateUUID(), "raceresults", &result, false);
    }
    // The walk below sizes what is on disk, so the saves have to be finished before it starts.
    store.FlushDataFiles();
    for (const auto& entry :
         fs::recursive_directory_iterator(Kelm::DataManagement::GetUserDataPath(AccountId))) {
        if (entry.is_regular_file()) {
            ++account.files;
            account.bytes += entry.file_size();
        }
    }
}

// Asks the kernel to forget the cached contents of every file under root. Each file is synced
// first because dirty pages are not dropped by the advice, and a length of 0 means up to the end
// of the file. A file that can't be opened is passed over and may stay cached.
void DropFromPageCache(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

// A booted store holding the full account. Member order matters: account comes first so that the
// data folder is set before the runtime and the store exist, and since members are destroyed in
// reverse, the folder is deleted only after the runtime is gone.
struct Fixture {
    Account account;
    Engine::Runtime runtime;
    Engine::Handle<Vendor> store;

    Fixture() {
        auto object = runtime.CreateObject("Game");
        store = object->AddComponent<Vendor>();
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        // Set before Populate, which saves through this store and then counts the files under this
        // id's folder.
        store->myPlayerData->id = AccountId;
        Populate(*store, account);
    }
};

// Argument 1 measures a cold cache, 0 a warm one. Every iteration loads into the same store, which
// already holds the account from Populate or the load before.
void LoadAccount(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    Fixture fixture;
    const fs::path root = Kelm::DataManagement::GetUserDataPath(AccountId);
    for (auto _ : state) {
        if (cold) {
            // Syncing and dropping the files is preparation, so the clock is stopped for it and
            // only the load is timed.
            state.PauseTiming();
            DropFromPageCache(root);
            state.ResumeTiming();
        }
        fixture.store->LoadAllUserDataFiles();
        benchmark::DoNotOptimize(fixture.store->riders.Size());
    }
    state.counters["records"] = static_cast<double>(fixture.account.files);
    // Size on disk, so of the compressed files, averaged over all kinds of record.
    state.counters["bytes_per_record"] =
        static_cast<double>(fixture.account.bytes) / static_cast<double>(fixture.account.files);
    state.SetLabel(cold ? "cold cache (advisory drop)" : "warm cache");
}
BENCHMARK(LoadAccount)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LoadAccount)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);

void SaveOneChangedRider(benchmark::State& state) {
    Fixture fixture;
    Kelm::Rider rider;
    rider.teamId = "team-1";
    int round = 0;
    for (auto _ : state) {
        // The value differs from the one saved just before in every round: 0.001, 0.002, up to
        // 0.999, then 0 at round 1000. There is no flush in the loop, so only the save call itself
        // is timed.
        rider.stats.fitness = static_cast<float>(++round % 1000) / 1000.0f;
        fixture.store->SaveDataFile("changed-rider", "riders", &rider, true);
    }
}
BENCHMARK(SaveOneChangedRider)->Unit(benchmark::kMicrosecond);

void SaveOneUnchangedRider(benchmark::State& state) {
    Fixture fixture;
    Kelm::Rider rider;
    // Saved once before the clock starts, so that even the first timed save repeats a record the
    // store has been given already.
    fixture.store->SaveDataFile("same-rider", "riders", &rider, true);
    for (auto _ : state) {
        fixture.store->SaveDataFile("same-rider", "riders", &rider, true);
    }
}
BENCHMARK(SaveOneUnchangedRider)->Unit(benchmark::kMicrosecond);

// Lists the account's files once, ahead of the timed loops, which keeps the folder walk out of the
// anchor's time. Call it after a Fixture has been built, since that writes the files.
std::vector<fs::path> AccountFiles() {
    std::vector<fs::path> files;
    for (const auto& entry :
         fs::recursive_directory_iterator(Kelm::DataManagement::GetUserDataPath(AccountId))) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    return files;
}

// Takes a copy, so sorting leaves the caller's samples in order. Needs at least one value. An even
// count averages the middle two: 1, 2, 3, 4 gives 2.5, and the 40 samples of LoadBesideAnchor use
// the 20th and 21st.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// The anchor of the load: every data file of the account read, gunzipped and parsed as JSON
// (Parse) or only read and gunzipped (Gunzip), warm cache.
void LoadAnchor(benchmark::State& state) {
    const bool parse = state.range(0) != 0;
    Fixture fixture;
    const std::vector<fs::path> files = AccountFiles();
    for (auto _ : state) {
        std::size_t parsed = 0;
        for (const fs::path& file : files) {
            auto bytes = Engine::FileSystem::ReadFile(file);
            auto text = Engine::Gzip::DecompressText(bytes.Value());
            // With parse false the test stops at once, so no JSON work is done and parsed stays 0.
            // The text is checked before its value is taken.
            if (parse && text && Engine::Json::Parse(text.Value()))
                ++parsed;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["records"] = static_cast<double>(files.size());
    state.SetLabel(parse ? "read + gunzip + JSON parse" : "read + gunzip");
}
BENCHMARK(LoadAnchor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);

// The warm load and its anchor (read + gunzip + JSON parse of the same files) taken in turns
// within one run, so that both see the same machine load; reports the median of each and
// their ratio. The benchmark's own time is one load plus one anchor pass.
void LoadBesideAnchor(benchmark::State& state) {
    Fixture fixture;
    const std::vector<fs::path> files = AccountFiles();
    std::vector<double> loads;
    std::vector<double> anchors;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        fixture.store->LoadAllUserDataFiles();
        benchmark::DoNotOptimize(fixture.store->riders.Size());
        auto end = std::chrono::steady_clock::now();
        loads.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        // The anchor's interval begins at the very instant the load's ended, so the two together
        // cover the iteration without a gap.
        start = end;
        std::size_t parsed = 0;
        for (const fs::path& file : files) {
            auto bytes = Engine::FileSystem::ReadFile(file);
            auto text = Engine::Gzip::DecompressText(bytes.Value());
            if (text && Engine::Json::Parse(text.Value()))
                ++parsed;
        }
        benchmark::DoNotOptimize(parsed);
        end = std::chrono::steady_clock::now();
        anchors.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    const double load = Median(loads);
    const double anchor = Median(anchors);
    state.counters["load_ms"] = load;
    state.counters["anchor_ms"] = anchor;
    // A ratio of two medians, not a median of per-round ratios: a load of 30 ms beside an anchor
    // of 20 ms gives 1.5. One slow round hardly moves it.
    state.counters["ratio"] = load / anchor;
    state.SetLabel("warm cache, medians");
}
BENCHMARK(LoadBesideAnchor)->Unit(benchmark::kMillisecond)->Iterations(40);

constexpr int SquadSize = 150;

// Builds riders that differ in their note, spread over 20 team ids: 150 leaves 8 riders each for
// team-0 to team-9 and 7 each for the rest. SaveRaceSquad and its anchor both start from this
// squad.
std::vector<Kelm::Rider> Squad() {
    std::vector<Kelm::Rider> squad(SquadSize);
    for (int i = 0; i < SquadSize; ++i) {
        squad[static_cast<std::size_t>(i)].teamId = "team-" + std::to_string(i % 20);
        squad[static_cast<std::size_t>(i)].Set("s_note", "rider " + std::to_string(i));
    }
    return squad;
}

// 150 riders changed by a race, saved through the store. The benchmark's time is until every
// file is durable; "main_ms" is what the main thread spends in the saves themselves.
void SaveRaceSquad(benchmark::State& state) {
    Fixture fixture;
    std::vector<Kelm::Rider> squad = Squad();
    double mainSeconds = 0.0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < SquadSize; ++i) {
            Kelm::Rider& rider = squad[static_cast<std::size_t>(i)];
            // A new value each round, 0.001 to 0.020 over the 20 iterations, so no save repeats
            // the previous round's record.
            rider.stats.fitness = static_cast<float>(round % 1000) / 1000.0f;
            fixture.store->SaveDataFile("squad-" + std::to_string(i), "riders", &rider, true);
        }
        // Read before the flush, so waiting for the disk is left out of main_ms but stays in the
        // benchmark's own time.
        mainSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Inside the timed loop, so each round pays for its own writes and none are carried into
        // the next.
        fixture.store->FlushDataFiles();
    }
    state.counters["main_ms"] = mainSeconds * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(SaveRaceSquad)->Unit(benchmark::kMillisecond)->Iterations(20);

// The anchor: the same 150 compressed records, each written to a temporary file, fsynced and
// renamed over its file (and the folder synced), one after the other.
void PlainWriteFsyncRename(benchmark::State& state) {
    Account account;
    const fs::path folder = account.folder / "plain";
    // Account only chooses the path, so the folder has to be made here. Account's destructor
    // removes it along with the rest.
    fs::create_directories(folder);
    std::vector<Kelm::Rider> squad = Squad();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < SquadSize; ++i) {
            Kelm::Rider& rider = squad[static_cast<std::size_t>(i)];
            rider.stats.fitness = static_cast<float>(round % 1000) / 1000.0f;
            // Writing the JSON and compressing it happen within the timed loop, so the anchor's
            // figure includes them as well as the disk work.
            const std::vector<std::uint8_t> bytes =
                Engine::Gzip::Compress(Engine::Json::ToText(rider));
            const fs::path file = folder / ("squad-" + std::to_string(i));
            // The temporary file sits in the same folder as its target because rename can't cross
            // file systems. Within one it replaces the old file in a single step, so a reader
            // finds either the old record or the new one.
            const fs::path temporary = folder / ("squad-" + std::to_string(i) + ".tmp");
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
            ::fsync(fd);
            ::close(fd);
            ::rename(temporary.c_str(), file.c_str());
            // Syncing the file makes its contents durable but not its new name, which belongs to
            // the folder. Hence two syncs per record, 300 a round.
            const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            ::fsync(dir);
            ::close(dir);
        }
    }
}
BENCHMARK(PlainWriteFsyncRename)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
