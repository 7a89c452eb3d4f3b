// Loading a whole account (2,000 riders, 100 teams, 300 races, 500 results) from disk into
// the data store, cold and warm cache, and saving one changed record.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr int AccountId = 4242;

struct Account {
    fs::path folder;
    std::size_t files = 0;
    std::size_t bytes = 0;

    Account() {
        folder = fs::temp_directory_path() / ("tavrin-bench-" + std::to_string(::getpid()));
        Engine::FileSystem::SetDataFolder(folder);
    }
    ~Account() {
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
        race.stages.resize(i % 3 == 0 ? 5 : 0);
        store.SaveDataFile(Kelm::DataManagement::GenerateUUID(), "races", &race, false);
    }
    for (int i = 0; i < 500; ++i) {
        Kelm::RaceResult result;
        result.results.resize(60);
        for (int r = 0; r < 60; ++r) {
            result.results[r].riderId = "rider-" + std::to_string((i * 7 + r) % 2000);
        }
        store.SaveDataFile(Kelm::DataManagement::GenerateUUID(), "raceresults", &result, false);
    }
    for (const auto& entry :
         fs::recursive_directory_iterator(Kelm::DataManagement::GetUserDataPath(AccountId))) {
        if (entry.is_regular_file()) {
            ++account.files;
            account.bytes += entry.file_size();
        }
    }
}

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

struct Fixture {
    Account account;
    Engine::Runtime runtime;
    Engine::Handle<Vendor> store;

    Fixture() {
        auto object = runtime.CreateObject("Game");
        store = object->AddComponent<Vendor>();
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->id = AccountId;
        Populate(*store, account);
    }
};

void LoadAccount(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    Fixture fixture;
    const fs::path root = Kelm::DataManagement::GetUserDataPath(AccountId);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            DropFromPageCache(root);
            state.ResumeTiming();
        }
        fixture.store->LoadAllUserDataFiles();
        benchmark::DoNotOptimize(fixture.store->riders.Size());
    }
    state.counters["records"] = static_cast<double>(fixture.account.files);
    state.counters["bytes_per_record"] =
        static_cast<double>(fixture.account.bytes) / static_cast<double>(fixture.account.files);
    state.SetLabel(cold ? "cold cache (advisory drop)" : "warm cache");
}
BENCHMARK(LoadAccount)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

void SaveOneChangedRider(benchmark::State& state) {
    Fixture fixture;
    Kelm::Rider rider;
    rider.teamId = "team-1";
    int round = 0;
    for (auto _ : state) {
        rider.stats.fitness = static_cast<float>(++round % 1000) / 1000.0f;
        fixture.store->SaveDataFile("changed-rider", "riders", &rider, true);
    }
}
BENCHMARK(SaveOneChangedRider)->Unit(benchmark::kMicrosecond);

void SaveOneUnchangedRider(benchmark::State& state) {
    Fixture fixture;
    Kelm::Rider rider;
    fixture.store->SaveDataFile("same-rider", "riders", &rider, true);
    for (auto _ : state) {
        fixture.store->SaveDataFile("same-rider", "riders", &rider, true);
    }
}
BENCHMARK(SaveOneUnchangedRider)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
