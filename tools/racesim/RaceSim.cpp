#include "RaceSim.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>

#include <fmt/format.h>

#include "RaceSummary.h"
#include "ResultTable.h"
#include "RouteFile.h"
#include "Scripts/Content/ContentCreatorUtility.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/RiderDisciplineType.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/ThreadSafeRandom.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "StateHash.h"
#include "engine/Core/ThreadPool.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Spline/SplineFollower.h"
#include "support/TempDir.h"
#include "support/TestMapRecords.h"

namespace {

constexpr float FrameTime = 1.0f / 60.0f;
constexpr int RidersPerTeam = 8;
// Riders this close behind the one ahead at the line ride in its group.
constexpr float GroupGapSeconds = 1.0f;
// Frames a booting or loading step may take; it waits on the pool, so this only ends a hang.
constexpr int LoadFrames = 20000;

// Every rider's final state: where it is on the road and how fast, its tank and its times.
void HashRiders(StateHash& hash, const Kelm::Session& session) {
    for (const Engine::Handle<Player>& handle : session.players) {
        const Player* player = handle.Get();
        if (player == nullptr || !player->rider)
            continue;
        hash.Add(player->rider->FullName());
        const RiderController* controller = player->riderController.Get();
        if (controller == nullptr)
            continue;
        if (const Engine::SplineFollower* mouse = controller->MouseController())
            hash.Add(mouse->Distance());
        const Engine::Vector3 at = player->gameObject->transform.Position();
        hash.Add(at.x);
        hash.Add(at.y);
        hash.Add(at.z);
        hash.Add(controller->speedMs);
        hash.Add(controller->distanceRidden);
        hash.Add(controller->TimeElapsedFinished);
        if (const RiderEngine* engine = controller->engine.Get())
            hash.Add(engine->tank.load());
        if (const RiderAI* ai = player->riderAI.Get())
            hash.Add(ai->finished.load());
    }
}

void HashResults(StateHash& hash, const std::vector<Kelm::SessionResult>& rows) {
    for (const Kelm::SessionResult& row : rows) {
        hash.Add(row.firstName + " " + row.lastName);
        hash.Add(row.teamName);
        hash.Add(row.time);
        hash.Add(row.seasonPoints);
        hash.Add(row.prizeMoney);
    }
}

}  // namespace

RaceSim::RaceSim(RaceSimOptions options) : options(std::move(options)) {}

RaceSim::~RaceSim() = default;

void RaceSim::Frame() {
    runtime->Pool().WaitIdle();
    runtime->Step();
}

void RaceSim::Frames(int count) {
    FramesUntil([] { return false; }, count);
}

bool RaceSim::FramesUntil(const std::function<bool()>& condition, int maxFrames) {
    // Drawn frames as the game's loop draws them, each of as many frames as the time scale
    // asks; the condition is asked before every one of those, so a race stops on the same
    // frame at any time scale.
    int frames = 0;
    bool held = false;
    const auto before = [&] {
        // A worker step handed to its thread at the end of the last frame is done before the
        // condition reads its results or the caller acts between frames.
        if (world != nullptr)
            world->WaitForSessionWorker();
        held = condition();
        if (held || frames == maxFrames)
            return true;
        ++frames;
        // The pool's work of the previous frame is done first, so it always lands in the
        // same frame (the worker's thread is another matter: the frame hands its steps over).
        runtime->Pool().WaitIdle();
        return false;
    };
    while (!held && frames < maxFrames) {
        // An advance stopped before its first frame draws nothing.
        if (runtime->Advance(FrameTime, before) > 0)
            ++advances;
    }
    return held || condition();
}

bool RaceSim::OpenWindow(std::ostream& err) {
    // Drawn as fast as it goes: no vsync, no pacing, no sound.
    Engine::DesktopBackEnd::Options windowOptions;
    windowOptions.audio = false;
    windowOptions.window.vsync = false;
    windowOptions.framePacing = false;
    std::string error;
    window = Engine::DesktopBackEnd::Start(*runtime, windowOptions, error);
    if (!window)
        err << "racesim: no window: " << error << "\n";
    return window != nullptr;
}

bool RaceSim::Boot(std::ostream& err) {
    Engine::Runtime::Options runtimeOptions;
    runtimeOptions.frameTime = FrameTime;
    runtimeOptions.randomSeed = options.seed;
    runtime = std::make_unique<Engine::Runtime>(runtimeOptions);
    if (options.window && !OpenWindow(err))
        return false;
    // Draws on the main thread outside the engine's source (lane offsets) follow the seed too.
    ThreadSafeRandom::SeedThisThread(static_cast<std::uint32_t>(options.seed ^ options.seed >> 32));
    if (!GameBoot::Boot(*runtime)) {
        err << "racesim: the game did not boot\n";
        return false;
    }
    // No web service: the content pass would only wait for it.
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime->Destroy(*assets);
    if (!FramesUntil([&] { return runtime->Scenes().GetSceneByName("StartMenu") != nullptr; },
                     LoadFrames)) {
        err << "racesim: the start menu did not load\n";
        return false;
    }
    store = Vendor::Instance();
    world = World::Instance();
    if (store == nullptr || world == nullptr) {
        err << "racesim: the base scene has no store or world\n";
        return false;
    }
    LoadTestMapRecords(*store);
    return true;
}

std::shared_ptr<Kelm::Race> RaceSim::PickRace(std::ostream& err) {
    std::shared_ptr<Kelm::Race> race = store->races.Get(options.race);
    if (!race) {
        err << "racesim: there is no race " << options.race << "\n";
        return nullptr;
    }
    if (race->IsStageRace()) {
        err << "racesim: " << options.race << " is a stage race; racesim rides one-day races\n";
        return nullptr;
    }
    std::shared_ptr<Kelm::Map> map = store->maps.Get(race->mapId);
    if (!map) {
        err << "racesim: the race's map " << race->mapId << " is missing\n";
        return nullptr;
    }
    if (fileRoute) {
        if (fileRoute->mapId != race->mapId) {
            err << "racesim: the route file's route is on the map " << fileRoute->mapId
                << ", not on the race's map " << race->mapId << "\n";
            routeFileRefused = true;
            return nullptr;
        }
        // The saved route joins its map's routes for this run only (the data folder is
        // temporary), as the store adds a route it loads.
        map->routes.Set(fileRoute->id, fileRoute);
        store->routes.Set(fileRoute->id + "#" + map->sceneId, fileRoute);
        options.route = fileRoute->id;
        err << fmt::format("racesim: the route {} ({}) read from its file\n", fileRoute->id,
                           fileRoute->name);
    }
    if (!options.route.empty() && !map->routes.Get(options.route)) {
        err << "racesim: the map has no route " << options.route << "\n";
        return nullptr;
    }
    // A copy of the race on the asked route and format, kept apart from the shipped record;
    // the field becomes its entrants.
    auto ridden = std::make_shared<Kelm::Race>(*race);
    ridden->id = race->id + "-racesim";
    if (!options.route.empty())
        ridden->routeId = options.route;
    if (options.format == RaceSimOptions::Format::TimeTrial)
        ridden->format = Kelm::RaceFormat::IndividualTimeTrial;
    store->races.Set(ridden->id, ridden);
    return ridden;
}

std::vector<std::shared_ptr<Kelm::Rider>> RaceSim::MakeField() {
    // Generated teams of up to eight, at least two so that the race has opponents and pays
    // points; the first is the career's. Ids are numbered so that the objects named after
    // them come out the same in every run of one seed.
    const int teamCount =
        std::max(std::min(options.riders, 2), (options.riders + RidersPerTeam - 1) / RidersPerTeam);
    std::vector<std::shared_ptr<Kelm::Team>> teams;
    for (int t = 0; t < teamCount; ++t) {
        std::shared_ptr<Kelm::Team> team = store->NewTeam();
        store->teams.Remove(team->id);
        team->id = fmt::format("racesim-team-{:03}", t + 1);
        team->name = fmt::format("Team {:02}", t + 1);
        team->created = true;
        store->teams.Set(team->id, team);
        teams.push_back(team);
    }
    std::vector<std::shared_ptr<Kelm::Rider>> field;
    for (int i = 0; i < options.riders; ++i) {
        Kelm::Team& team = *teams[static_cast<std::size_t>(i % teamCount)];
        std::shared_ptr<Kelm::Rider> rider = Kelm::ContentCreatorUtility::NewRiderRandom(
            Kelm::TeamRanking::ProTeam, Kelm::Gender::Male);
        store->riders.Remove(rider->id);
        rider->id = fmt::format("racesim-rider-{:04}", i + 1);
        rider->created = true;
        if (team.countryCode.empty())
            team.countryCode = rider->countryCode;
        rider->SetTeam(team);
        store->riders.Set(rider->id, rider);
        field.push_back(rider);
    }
    // Each team names its captains by trade value, as a career's teams do; the others ride
    // for them. Without roles nobody would attack.
    for (const auto& team : teams)
        team->AssignRoles();
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    store->myPlayerData->campaign.teamId = teams.front()->id;
    return field;
}

double RaceSim::TimeLimit(const Kelm::SessionRacing& session) const {
    // Two minutes plus the route at 2.5 m/s, far longer than a field needs, plus the
    // time-trial starts.
    const float length = session.route ? session.route->length : 0.0f;
    double limit = 120.0 + length / 2.5;
    if (options.format == RaceSimOptions::Format::TimeTrial)
        limit += World::StartRampRate * options.riders;
    return limit;
}

int RaceSim::StartRace(std::ostream& err) {
    // A bad route file is refused before anything boots.
    if (!options.routeFile.empty()) {
        std::string error;
        fileRoute = RouteFile::Read(options.routeFile, error);
        if (!fileRoute) {
            err << "racesim: " << error << "\n";
            return BadRouteFile;
        }
    }
    // The game's data goes to a folder of its own, never the user's.
    dataDir = std::make_unique<TempDir>("racesim-data");
    setenv("TAVRIN_DATA_DIR", dataDir->Path().c_str(), 1);
    setenv("TAVRIN_BLUETOOTH", "simulated", 1);
    if (!Boot(err))
        return options.window && !window ? NoWindow : Failed;
    std::shared_ptr<Kelm::Race> race = PickRace(err);
    if (!race) {
        if (routeFileRefused)
            return BadRouteFile;
        err << RaceSimOptions::Usage();
        return BadOption;
    }
    field = MakeField();
    race->entrants.clear();
    for (const auto& rider : field)
        race->entrants.push_back(rider->id);
    world->deterministicWorker = !options.threaded;
    session = world->StartRacing(race, nullptr, field, 36000, Kelm::Weather::Clear, 0, 0, 1.0f, 0,
                                 World::LeadInDistance / World::WorldMeterFactor);
    if (!session) {
        err << "racesim: the race did not start\n";
        return Failed;
    }
    if (!FramesUntil([&] { return session->loaded; }, LoadFrames) ||
        !FramesUntil([&] { return !world->WaitingForPlayerReady; }, LoadFrames) ||
        !FramesUntil([&] { return !world->SceneLoading; }, LoadFrames)) {
        err << "racesim: the race did not load\n";
        return Failed;
    }
    if (session->route)
        err << fmt::format("racesim: the race rides the route {}, {:.2f} km\n", session->route->id,
                           session->route->LengthKm());
    // The roll-out screen's start button.
    world->RollOut();
    return Ok;
}

void RaceSim::RideToTheEnd() {
    const double limit = TimeLimit(*session);
    Engine::Time::SetTimeScale(static_cast<float>(options.timeScale));
    const auto wallStart = std::chrono::steady_clock::now();
    const std::int64_t frameStart = Engine::Time::FrameCount();
    const std::int64_t advanceStart = advances;
    FramesUntil(
        [&] {
            watch.Frame(*session);
            return (session->Started() && session->EveryoneFinished()) ||
                   session->GetTimeElapsed() > limit;
        },
        static_cast<int>(limit / FrameTime) + 1);
    simulated = session->GetTimeElapsed();
    wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    frames = Engine::Time::FrameCount() - frameStart;
    drawnFrames = advances - advanceStart;
    Engine::Time::SetTimeScale(1.0f);
}

RaceSummary RaceSim::Summarize(const std::vector<Kelm::SessionResult>& rows) const {
    RaceSummary summary;
    summary.seed = options.seed;
    summary.race = options.race;
    summary.riders = static_cast<int>(field.size());
    for (const auto& rider : field)
        ++summary.fieldTypes[static_cast<std::size_t>(rider->DisciplineType())];
    // Rows of riders still on the road when the race was ended are no finish.
    std::vector<float> times;
    const Kelm::SessionResult* winner = nullptr;
    for (const Kelm::SessionResult& row : rows) {
        if (!watch.Finished().contains(row.riderId))
            continue;
        if (winner == nullptr || row.time < winner->time)
            winner = &row;
        times.push_back(row.time);
    }
    summary.finishers = static_cast<int>(times.size());
    summary.groups = GroupFinishers(times, GroupGapSeconds);
    if (winner != nullptr) {
        summary.winner = winner->firstName + " " + winner->lastName;
        summary.winnerTeam = winner->teamName;
        const auto rider = std::find_if(field.begin(), field.end(),
                                        [&](const auto& r) { return r->id == winner->riderId; });
        if (rider != field.end())
            summary.winnerType = EnumName((*rider)->DisciplineType()).value_or("");
    }
    summary.attacks = watch.attacks;
    summary.finaleAttacks = watch.finaleAttacks;
    summary.attackers = watch.Attackers();
    summary.biggestBreak = watch.biggestBreak;
    return summary;
}

bool RaceSim::LeaveThroughThePodium(std::ostream& err) {
    // The game's own quit, answered yes: a race with results is finished (result and rewards)
    // and goes to the podium, whose quit leaves the world.
    world->QuitToMainMenu();
    if (GameUI* ui = GameUI::Instance())
        ui->ConfirmChoice();
    if (FramesUntil([&] { return world->PodiumActive || world->Unloading() || !world->Session(); },
                    LoadFrames) &&
        world->PodiumActive)
        world->QuitSession();
    if (!FramesUntil(
            [&] {
                return !world->Unloading() && !world->Session() &&
                       runtime->Scenes().GetSceneByName("StartMenu") != nullptr;
            },
            LoadFrames)) {
        err << "racesim: the race did not unload\n";
        return false;
    }
    return true;
}

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int RaceSim::Run(std::ostream& out, std::ostream& err) {
    const auto loadStart = std::chrono::steady_clock::now();
    if (const int started = StartRace(err); started != Ok)
        return started;
    loadSeconds = SecondsSince(loadStart);
    RideToTheEnd();
    StateHash hash;
    HashRiders(hash, *session);
    const auto leaveStart = std::chrono::steady_clock::now();
    if (!LeaveThroughThePodium(err))
        return Failed;
    leaveSeconds = SecondsSince(leaveStart);
    const std::vector<Kelm::SessionResult> rows =
        session->raceResult ? session->raceResult->results : session->ResultsSorted();
    HashResults(hash, rows);

    out << FormatResultTable(rows);
    out << FormatSummary(Summarize(rows));
    out << fmt::format("simulated {:.1f} s in {:.2f} s wall\n", simulated, wallSeconds);
    if (frames > 0) {
        const double frameMs = wallSeconds * 1000.0 / static_cast<double>(frames);
        err << fmt::format("racesim: {} frames, {:.3f} ms a frame, {:.1f}% of a 60 Hz frame\n",
                           frames, frameMs, frameMs / (1000.0 / 60.0) * 100.0);
        err << fmt::format("racesim: {} drawn frames, {:.1f} a second{}\n", drawnFrames,
                           wallSeconds > 0 ? static_cast<double>(drawnFrames) / wallSeconds : 0.0,
                           window ? " in the window" : " headless");
        err << fmt::format(
            "racesim: {:.1f}x real time; outside the ride {:.2f} s wall "
            "(loading {:.2f} s, podium and unloading {:.2f} s)\n",
            wallSeconds > 0 ? simulated / wallSeconds : 0.0, loadSeconds + leaveSeconds,
            loadSeconds, leaveSeconds);
    }
    out << "state-hash: " << hash.Hex() << "\n";
    return Ok;
}
