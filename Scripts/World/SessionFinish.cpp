// The end of a race: the rest of the field classified by its gap, the race result with its
// classifications, season points, prize money, fitness and fatigue paid into the career, and
// every changed record saved.
#include <algorithm>
#include <filesystem>
#include <map>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/KredoTransactionReference.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"

namespace Kelm {

// What a paid finish changed and must write: kept so that a failed save can be repeated
// without paying again.
struct Session::FinishRecords {
    std::shared_ptr<RaceResult> result;
    std::vector<std::shared_ptr<Team>> teams;
    std::vector<std::shared_ptr<Rider>> riders;
    // The stored race (a stage's stage race) that now links the result; null when none does.
    std::shared_ptr<Race> linkedRace;
};

namespace {

constexpr float SkippedRouteFactor = 0.75f;
constexpr float LastStageShare = 0.2f;  // per stage of the stage race
constexpr int MinimumPrize = 10;

// Season points and prize money of one finishing place.
struct Reward {
    int seasonPoints = 0;
    int prizeMoney = 0;
};

Reward StageReward(const Race& race, int place, float f, float k) {
    Reward reward;
    reward.seasonPoints = TruncateToInt(k * (f * static_cast<float>(race.GetPointsAt(place))));
    reward.prizeMoney = TruncateToInt(k * (f * static_cast<float>(race.GetPrizeMoneyAt(place))));
    if (reward.prizeMoney >= 1 && reward.prizeMoney < MinimumPrize)
        reward.prizeMoney = MinimumPrize;
    return reward;
}

// The last stage pays by the general classification place, scaled by the number of stages.
Reward OverallReward(const Race& race, int gcPlace, float f, float k, int stages) {
    const float scale = k * static_cast<float>(stages) * LastStageShare;
    return {TruncateToInt(f * static_cast<float>(race.GetPointsAt(gcPlace)) * scale),
            TruncateToInt(f * static_cast<float>(race.GetPrizeMoneyAt(gcPlace)) * scale)};
}

int GCPlaceOf(const std::vector<TimeResult>& gc, const std::string& riderId) {
    for (std::size_t i = 0; i < gc.size(); ++i) {
        if (gc[i].riderId == riderId)
            return static_cast<int>(i);
    }
    return -1;
}

template <typename T>
void Remember(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& record) {
    if (std::find(list.begin(), list.end(), record) == list.end())
        list.push_back(record);
}

// Whether this stage is the last of its stage race, and how many stages the race has.
int StagesWhenLast(const SessionRacing& session) {
    const std::shared_ptr<RaceStage> stage = session.stage();
    const std::shared_ptr<Race> root = session.RootRace();
    if (!stage || !root)
        return 0;
    const RaceStage* last = root->LastStage();
    return last != nullptr && last->SameStage(*stage) ? root->StageCount() : 0;
}

// Points the race (or the stored stage) at the result; the stored race that must be saved
// for it, null when the race is not one of the store's.
std::shared_ptr<Race> LinkResult(const SessionRacing& session, const std::string& resultId) {
    Race& race = *session.race;
    if (race.type != RaceTypes::Stage) {
        race.resultsId = resultId;
        const Vendor* store = Vendor::Instance();
        std::shared_ptr<Race> stored = store ? store->races.Get(race.id) : nullptr;
        if (stored)
            stored->resultsId = resultId;
        return stored;
    }
    const std::shared_ptr<RaceStage> stage = session.stage();
    std::shared_ptr<Race> stageRace = session.RootRace();
    if (!stage || !stageRace)
        return nullptr;
    for (RaceStage& stored : stageRace->Stages()) {
        if (stored.SameStage(*stage)) {
            stored.resultsId = resultId;
            break;
        }
    }
    // The ridden copy keeps matching its stored stage.
    stage->resultsId = resultId;
    race.resultsId = resultId;
    return stageRace;
}

std::string FileName(const std::string& dataset, const std::string& id) {
    return dataset + "/" + id;
}

// Writes every record of the finish and names the files that could not be written.
std::vector<std::string> SaveRecords(Vendor& store, const Session::FinishRecords& records) {
    std::vector<std::string> unsaved;
    for (const std::shared_ptr<Team>& team : records.teams) {
        if (!store.SaveTeam(team, true))
            unsaved.push_back(FileName("teams", team->id));
    }
    for (const std::shared_ptr<Rider>& rider : records.riders) {
        if (!store.SaveRider(rider, true))
            unsaved.push_back(FileName("riders", rider->id));
    }
    records.result->created = true;
    if (!store.SaveRaceResult(records.result, true))
        unsaved.push_back(FileName("raceresults", records.result->id));
    if (!store.SavePlayerData(true))
        unsaved.push_back(FileName("player", Vendor::ProfileFile));
    if (records.linkedRace && !store.SaveRace(records.linkedRace, true))
        unsaved.push_back(FileName("races", records.linkedRace->id));
    // Background writes fail only once they run: wait for them so the report is whole.
    for (const std::filesystem::path& path : store.FlushDataFiles()) {
        const std::string name =
            FileName(path.parent_path().filename().string(), path.filename().string());
        if (std::find(unsaved.begin(), unsaved.end(), name) == unsaved.end())
            unsaved.push_back(name);
    }
    return unsaved;
}

void ReportUnsaved(const std::vector<std::string>& unsaved) {
    if (unsaved.empty())
        return;
    std::string names;
    for (const std::string& name : unsaved)
        names += (names.empty() ? "" : ", ") + name;
    Engine::Log::Error("The race result was not saved whole; not written: {}", names);
}

}  // namespace

std::shared_ptr<RaceResult> Session::Finish() {
    Vendor* store = Vendor::Instance();
    if (finishRecords) {
        // Paid already: only what could not be written is still to do.
        if (store != nullptr) {
            finishUnsaved = SaveRecords(*store, *finishRecords);
            ReportUnsaved(finishUnsaved);
        }
        return finishRecords->result;
    }

    Completed = true;
    StopWorkerThread();
    SaveActivity();
    auto* racing = dynamic_cast<SessionRacing*>(this);
    if (type != SessionType::Racing || online || racing == nullptr || !racing->race)
        return nullptr;
    if (results.empty() || (discipline == Discipline::TimeTrial && RidersToStartRamp() >= 1))
        return nullptr;
    if (store == nullptr || !store->myPlayerData) {
        Engine::Log::Error("Can not finish the race: no data store or player");
        return nullptr;
    }

    // The riders still on the road, by their estimated gap to the finish.
    for (const Engine::Handle<Player>& handle : UnfinishedPlayers()) {
        const RiderController* controller = handle->riderController.Get();
        Classify(handle, controller != nullptr ? controller->_timeFromFinish.load() : 0.0f, false,
                 true);
    }
    results = ResultsSorted();
    if (MenuScreens* ui = MenuScreens::Main()) {
        if (Engine::Transform* screen = ui->transform->Find("Classification"))
            screen->gameObject->SendMessage("OnClassificationUpdated");
    }

    const Race& race = *racing->race;
    Campaign& campaign = store->myPlayerData->campaign;
    auto records = std::make_shared<FinishRecords>();
    records->result = store->NewRaceResult();
    RaceResult& result = *records->result;
    result.name = FullName();
    result.date = Engine::DateTime::UtcNow();
    result.race = race.Clone();
    const std::shared_ptr<Career::Season> season = campaign.CurrentSeason();
    result.season = season ? season->Number : 0;
    result.gcResults = GenerateGCResults();
    result.sprintResults = GenerateSprintResults();
    result.mountainsResults = GenerateKOMResults();
    result.youthResults = GenerateYouthResults();

    const float f = DifficultyMultForRewards();
    const float k = skippedRoute ? SkippedRouteFactor : 1.0f;
    const int lastStageOf = StagesWhenLast(*racing);
    const double secondsRidden = GetTimeElapsed();
    const double now = Engine::DateTime::UtcNow().ToUnixSeconds();
    std::map<std::shared_ptr<Team>, long long> prizes;
    for (std::size_t place = 0; place < results.size(); ++place) {
        SessionResult& row = results[place];
        if (hasOpponents) {
            Reward reward = StageReward(race, static_cast<int>(place), f, k);
            if (lastStageOf > 0) {
                const int gcPlace = GCPlaceOf(result.gcResults, row.riderId);
                if (gcPlace < 0)
                    Engine::Log::Error("GC Result Index: {} proves GC result is not available",
                                       gcPlace);
                else
                    reward = OverallReward(race, gcPlace, f, k, lastStageOf);
            }
            row.seasonPoints = reward.seasonPoints;
            row.prizeMoney = reward.prizeMoney;
        }

        const std::shared_ptr<Rider> rider = row.Rider();
        if (!rider)
            continue;
        if (std::find(rider->results.begin(), rider->results.end(), result.id) ==
            rider->results.end())
            rider->results.push_back(result.id);
        rider->lastSession = now;

        const Player* player = row.player ? row.player->GetComponent<Player>().Get() : nullptr;
        const RiderController* controller =
            player != nullptr ? player->riderController.Get() : nullptr;
        const float avgWpkg = controller != nullptr ? controller->AvgWpkg() : 0.0f;
        const float fatigue = rider->ApplyFatigue(avgWpkg, static_cast<float>(secondsRidden));
        const float fitness = rider->ApplyFitness(fatigue * 0.95f);
        Engine::Log::Info("Fitness score: {}, Fatigue score: {}", fitness, fatigue);
        Remember(records->riders, rider);

        if (const std::shared_ptr<Team> team = rider->team()) {
            team->AddSeasonPoints(row.seasonPoints);
            prizes[team] += row.prizeMoney;
            Remember(records->teams, team);
        }
    }
    result.results = results;
    for (const std::shared_ptr<Team>& team : records->teams) {
        if (const long long sum = prizes[team]; sum > 0)
            team->TransactKredos(ClampToInt(sum), KredoTransactionReference::PrizeMoney);
    }

    campaign.seasonTime += static_cast<float>(secondsRidden);
    campaign.seasonDistance += race.LengthKm();
    campaign.seasonElevation += race.ElevationM();
    store->myPlayerData->Set("bgfr", true);
    if (race.name != "Quick Race")
        records->linkedRace = LinkResult(*racing, result.id);

    // Paid from here on: a repeated call only saves.
    finishRecords = records;
    finishUnsaved = SaveRecords(*store, *records);
    ReportUnsaved(finishUnsaved);
    return records->result;
}

}  // namespace Kelm
