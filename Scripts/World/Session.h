#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Scripts/Content/Activity.h"
#include "Scripts/Content/ActivityWaypoint.h"
#include "Scripts/Content/Discipline.h"
#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/SessionResult.h"
#include "Scripts/Content/WorldScene.h"
#include "Scripts/Core/ThreadSafeRandom.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/SessionType.h"
#include "Scripts/World/Weather.h"
#include "engine/Engine.h"
#include "engine/Services/DateTime.h"

class Car;
class GameSpline;
class Moto;
class Player;
class RemotePlayer;
class RiderAI;
class RiderController;
class SplineControlPoint;
namespace Engine {
class Camera;
}

namespace Kelm {

class Map;
class RaceResult;
class Rider;
class Route;
class Team;

// One ride or race, from its start by the world until the world drops it: its records, its
// rider objects and convoy, its spline, timer, ramp state and finishing rows.
class Session : public std::enable_shared_from_this<Session> {
public:
    using PlayerList = std::vector<Engine::Handle<Player>>;
    using BunchList = std::vector<std::shared_ptr<const Bunch>>;

    Session() = default;
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::shared_ptr<Map> map;
    std::shared_ptr<Route> route;
    float timeOfDay = 0;  // seconds after midnight
    Weather weather = Weather::Clear;
    Engine::Handle<Player> myPlayer;
    Engine::Handle<Engine::GameObject> myPlayerGob;
    PlayerList players;        // spawn order
    PlayerList originPlayers;  // line-up order
    std::vector<Engine::Handle<RemotePlayer>> remotePlayers;
    std::vector<std::shared_ptr<Team>> teams;
    std::vector<Engine::Handle<Moto>> motos;
    std::vector<Engine::Handle<Car>> cars;
    std::string fromMenu;
    SessionType type = SessionType::Training;
    Discipline discipline = Discipline::Road;
    Engine::DateTime startDateTime;
    double startTime = 0;  // engine time; 0 while not started
    WorldScene worldScene;
    std::shared_ptr<Rider> rider;  // null when following the race as the team car
    std::vector<SessionResult> results;
    float difficultyPowerMult = 1;
    float selfPowerMult = 0;
    Engine::Handle<Engine::GameObject> startLine, finishLine, sprintLine, komLine;
    std::shared_ptr<SplineControlPoint> sprintLineCp, komLineCp;
    Engine::Handle<Engine::Camera> startLineCamera, finishLineCamera;
    std::vector<std::function<void()>> onSessionStarted;
    std::shared_ptr<Team> teamStartSnapshot;
    // The career pages after the race judged its challenge; a second showing of them, even
    // from a start interface loaded anew, never advances the career again.
    bool careerVerdictGiven = false;
    int ridersStartedRamp = 0;
    int teamsStartedRamp = 0;
    std::vector<std::shared_ptr<Team>> teamsStartedTT;
    Engine::Handle<Player> playerOnRamp;
    // The rider now on the ramp has been sent off; the next start needs a new rider there.
    bool playerOnRampStarted = false;
    // The roll-out's start button was pressed; a second tap while its screen fades starts
    // nothing.
    bool rollOutPressed = false;
    std::shared_ptr<Team> teamOnRamp;
    Engine::Handle<Player> eyeInTheSkyPlayer;
    double lastStartedRamp = 0;
    double finishTime = 0;
    float runinLength = 0;
    bool draftAssistEnabled = true;
    bool pacingAssistEnabled = true;
    bool savedActivity = false;
    std::shared_ptr<Activity> activity;
    std::vector<ActivityWaypoint> ActivityWaypoints;
    bool online = false;
    bool onlineFreeRide = false;
    bool finishedOnline = false;
    float myStaffScore = 0;
    float windSpeed = 0;  // km/h
    float windAngle = 0;  // degrees
    bool skippedRoute = false;
    int playersTotal = 0;
    int teamsTotal = 0;
    float intensityCoeff = 0;
    bool hasOpponents = false;
    Engine::Handle<Player> activePlayer;
    bool ready = false;   // world scene and road splines loaded
    bool loaded = false;  // the world has started loading the riders
    bool _actuallyReady = false;
    double loadedTime = 0;
    std::unique_ptr<std::jthread> WorkerThread;
    std::atomic<bool> Completed{false};
    Engine::Handle<GameSpline> spline;
    Engine::Handle<GameSpline> followSpline;
    // The spline the ride was built on, kept while `followSpline` changes.
    Engine::Handle<GameSpline> originSpline;

    // Course order and bunches: replaced whole by the worker, so a reader sees one list.
    std::shared_ptr<const PlayerList> PlayersSorted() const {
        return std::atomic_load(&playersSorted);
    }
    void SetPlayersSorted(PlayerList list);
    std::shared_ptr<const BunchList> Bunches() const { return std::atomic_load(&bunches); }
    void SetBunches(BunchList list);

    // --- Queries ---
    bool ActuallyReady();
    virtual std::string Name() const { return ""; }
    std::string FullName() const;
    bool Finished() const { return !results.empty(); }
    bool EveryoneFinished() const;
    bool Started() const { return startTime > 0; }
    bool PlayingAsTeamCar() const { return !rider; }
    static Engine::Handle<Engine::GameObject> MyPlayerGob();
    Engine::Handle<Player> ActivePlayer() const;
    void SetActivePlayer(Engine::Handle<Player> player);
    bool PlayerSelected() const;
    Engine::Handle<Player> FrontPlayer() const;
    int RidersToStartRamp() const { return playersTotal - ridersStartedRamp; }
    double SecsUntilNextRiderRamp() const;
    // The riders that exist and have not finished, in spawn order.
    PlayerList UnfinishedPlayers() const;
    PlayerList PlayersOnCourse() const;
    PlayerList PlayersSortedTeam() const;
    std::vector<std::shared_ptr<Team>> TeamsSorted() const;
    bool CanCommandRiders() const;
    float LineUpAt() const { return runinLength; }
    float WindSpeedMph() const { return windSpeed / 1.609f; }
    float WindSpeedMps() const { return windSpeed / 3.6f; }
    bool AllRidersRolledOut() const;
    virtual int Loops() const { return 1; }
    float DifficultyMultForRewards() const { return 0.6f * difficultyPowerMult + 0.4f; }
    double GetTimeElapsed() const;
    std::vector<std::shared_ptr<Rider>> GetRidersFromBunch(const Bunch& bunch) const;
    PlayerList GetPlayersOfTeam(const std::shared_ptr<Team>& team) const;
    PlayerList GetPlayersOfTeamActive(const std::shared_ptr<Team>& team) const;
    bool IsPlayerFrontOfBunch(const Engine::Handle<Player>& player) const;
    bool GetHasOpponents() const;

    // --- Operations ---
    void StartTimer();
    void RemovePlayer(const Engine::Handle<Player>& player);

    // The career team's id; "" without a career.
    static std::string CareerTeamId();

    // --- The worker: course order, bunches and timing, once a second (SessionWorker.cpp) ---
    // Threads: the worker thread (one per session, started once the session has loaded) runs
    // WorkerStep() once a simulated second, when the world hands it a step at the end of a
    // frame (HandWorkerStepToThread); the next frame starts by waiting for it
    // (WaitForWorkerStep). Between the two the main thread only draws, so the step sees that
    // frame's final state and its results are in place from the next frame on, as on the
    // deterministic path, which runs the step at the same point: both ride the same race to
    // the bit. It reads only what the main thread publishes: the inputs below, replaced whole
    // whenever the rider list or the route spline changes, and each rider's atomics and
    // published copies. It writes the two sorted lists (replaced whole) and each rider's
    // course place and bunch (atomics), and draws its random numbers from the session's own
    // generator on either path. It is stopped and joined by StopWorkerThread(), which the
    // quit, the finish, the world's destruction and ~Session call; no thread outlives its
    // session.
    struct WorkerRider {
        Engine::Handle<Player> player;
        Engine::Handle<RiderAI> riderAI;
        Engine::Handle<RiderController> controller;
        std::string riderId;
        int salaryValue = 0;  // the record's salary when the rider was bound
    };
    struct WorkerInputs {
        PlayerList players;  // Session.players when published
        std::vector<WorkerRider> riders;
        Engine::Handle<GameSpline> spline;
        // Rider ids of the previous stage's general classification, in order; empty outside
        // a stage race's later stages.
        std::vector<std::string> previousStageGC;
        // The entry of a rider of `players`; null for any other.
        const WorkerRider* Find(const Engine::Handle<Player>& player) const;
        std::unordered_map<const Player*, std::size_t> index;  // into `riders`
    };
    std::shared_ptr<const WorkerInputs> PublishedWorkerInputs() const {
        return workerInputs.load();
    }
    // Main thread: publishes the rider list and spline as they are now. Every writer of
    // `players` or `spline` calls it; the world also calls the check below every frame.
    void PublishWorkerInputs();
    void PublishWorkerInputsIfChanged();
    // Logs "Start worker thread" and starts the thread; once per session.
    void StartWorkerThread();
    // Deterministic runs: the same preparation, no thread; the world calls WorkerStep().
    void StartWorkerOnMainThread();
    bool WorkerOnMainThread() const { return workerOnMainThread; }
    // Sets Completed, stops the worker and waits for a step in progress; no step starts
    // afterwards.
    void StopWorkerThread();
    // One step of the worker. The worker thread runs it when handed over; a deterministic
    // run calls it on the main thread instead.
    void WorkerStep();
    // Main thread: asks the worker thread for one step and returns at once; nothing without
    // a running thread.
    void HandWorkerStepToThread();
    // Main thread: waits until the step asked for has run; at once when none is outstanding
    // or the thread has ended.
    void WaitForWorkerStep();
    // Both: one step on the thread, done on return.
    void RunWorkerStepOnThread() {
        HandWorkerStepToThread();
        WaitForWorkerStep();
    }

    // --- Classification of finishers (SessionClassify.cpp) ---
    bool IsClassified(const Engine::Handle<Player>& player) const;
    // The new finishing row; none when the rider already has one, or has not finished and
    // unfinished riders are not allowed.
    std::optional<SessionResult> Classify(const Engine::Handle<Player>& player, float timeOffset,
                                          bool notify, bool allowUnfinished);
    std::vector<SessionResult> ResultsSorted() const;
    std::vector<TimeResult> TimeResultsSorted() const;
    float FastestClassifiedTime() const;
    // The four classifications of a race result, built from the sorted finishing rows.
    std::vector<TimeResult> GenerateGCResults() const;
    std::vector<PointsResult> GenerateSprintResults() const;
    std::vector<PointsResult> GenerateKOMResults() const;
    std::vector<TimeResult> GenerateYouthResults() const;

    // --- Finishing with results and rewards (SessionFinish.cpp) ---
    // The race result paid into the career; null when nothing is to be paid. Pays once: a
    // later call saves again what the paid finish could not write and returns its result.
    std::shared_ptr<RaceResult> Finish();
    // The records of the paid finish, kept to be saved again after a failed save.
    struct FinishRecords;
    std::shared_ptr<FinishRecords> finishRecords;
    // The files ("dataset/id") the paid finish could not write; empty when all were written.
    std::vector<std::string> finishUnsaved;
    bool FinishSavedWhole() const { return finishRecords && finishUnsaved.empty(); }

    // --- The activity of the own rider (SessionActivity.cpp) ---
    void SaveActivity();

    // --- The route skipper (SessionSkip.cpp) ---
    void SkipTo(float position);

protected:
    // The parts of the worker's step, in order (SessionWorker.cpp). Course order: riders on
    // the route spline, furthest along first, each given its place.
    struct CoursePlace {
        Engine::Handle<Player> player;
        std::shared_ptr<RiderController> controller;
        float tf = 0;
    };
    virtual std::vector<CoursePlace> UpdatePlayersSorted(const WorkerInputs& inputs);
    // New bunches, not yet published; none without a route spline.
    virtual std::optional<std::vector<std::shared_ptr<Bunch>>> UpdateBunches(
        const WorkerInputs& inputs, const std::vector<CoursePlace>& sorted);
    virtual void UpdateBunchTimes(const std::vector<std::shared_ptr<Bunch>>& fresh);
    virtual void UpdateRiderWorkers(const WorkerInputs& inputs);

    // The base fields every kind is started with.
    Session(std::shared_ptr<Map> map, std::shared_ptr<Route> route, SessionType type,
            Discipline discipline, float timeOfDay, Weather weather);
    // The first part of FullName: the race's name, "Free Ride" or "Training".
    virtual std::string FullNamePrefix() const;

private:
    struct WorkerHandoff;
    void PrepareWorker();
    Engine::SharedSnapshot<const WorkerInputs> workerInputs;
    // Shared with the thread, which waits on it without holding the session.
    std::shared_ptr<WorkerHandoff> workerHandoff;
    // The step's random numbers, seeded from the main thread's when the worker is prepared.
    std::unique_ptr<ThreadSafeRandom::Generator> workerRandom;
    std::vector<std::string> previousStageGC;  // taken once when the worker is prepared
    bool workerPrepared = false;
    bool workerOnMainThread = false;
    std::shared_ptr<const PlayerList> playersSorted = std::make_shared<const PlayerList>();
    std::shared_ptr<const BunchList> bunches = std::make_shared<const BunchList>();
};

}  // namespace Kelm
