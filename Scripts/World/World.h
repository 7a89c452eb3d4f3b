#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/BracBluetooth/TestMetricsReading.h"
#include "Scripts/Core/GameMode.h"
#include "Scripts/Core/RideContext.h"
#include "Scripts/Core/Unit.h"
#include "Scripts/World/PodiumMode.h"
#include "Scripts/World/PowerSmoothing.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/TrainingSetup.h"
#include "Scripts/World/WorldOnlineLink.h"
#include "engine/Engine.h"
#include "engine/Services/Device.h"

class Car;
class GameSpline;
namespace Engine {
class ObjectPointGraph;
}
class MenuScreens;
class Moto;
struct RemoteAssetBundle;
class Player;
class RemotePlayer;
class Vendor;
namespace Kelm {
class JunctionOption;
class Map;
struct OnlinePlayer;
class Race;
class Rider;
class Route;
class Workout;
}  // namespace Kelm

// The world singleton of the base scene: the current session, the world constants, the
// loading flags that keep the loading screen up, the display settings and the road splines
// of the loaded world.
class World : public RideContext {
    TAVRIN_COMPONENT(World, RideContext)
public:
    static World* Instance() { return instance.Get(); }

    // What the records and the store ask of the world.
    Unit DisplayUnits() const override {
        return UnitMode == Unit::Imperial ? Unit::Imperial : Unit::Metric;
    }
    GameMode Mode() const override { return gameMode; }
    bool EditsAreFree() const override { return TEST_EDIT_ALL; }
    std::optional<float> PowerCapFactor() const override;

    static constexpr float RiderScaleConst = 1.5f;
    static constexpr float SideOfRoad = -1.0f;
    static constexpr float WorldMeterFactor = MetresPerWorldUnit;
    static constexpr float SpeedMult = 1.1f;
    // Run-in lengths in metres; the set-up screen hands the run-in over in world units.
    static constexpr float LeadInDistance = 100.0f;
    static constexpr float LeadInDistanceTT = 40.0f;
    static constexpr float BunchSecsThreshold = 2.0f;
    static constexpr float RoadWidth = 6.0f;
    static constexpr float StartRampRate = 20.0f;  // seconds between time-trial starts
    static constexpr float DispatchRate = 7.0f;    // start until the next onto the ramp
    static constexpr float JunctionDist = 200.0f;
    static constexpr float JunctionDistMin = 2.0f;
    static constexpr float WHEEL_DISPLACEMENT_MULT = 16000.0f;
    static constexpr int Motos = 3;

    // Test values; nothing in the game sets them.
    float RESISTANCE_TEST = 0;
    float TESTANGLE = 0;
    // Test switch, off in normal play: read-only records may be edited,
    // and a career-team kit purchase is neither checked against the balance nor charged.
    // No scene field sets these: only code (tests) can, so downloaded data never turns
    // them on.
    bool TEST_EDIT_ALL = false;
    // A test override of the trainer readings; off unless a scene or test turns it on.
    Kelm::TestMetricsReading TestReading;
    // The units distances and speeds are shown in (Metric or Imperial).
    Unit UnitMode = Unit::Metric;
    PowerSmoothing PowerSmoothingMode = PowerSmoothing::Avg3s;
    bool MotionBlurEnabled = false;
    float CameraPanSensitivity = 0.5f;
    float CameraZoomSensitivity = 0.5f;
    float ChatSize = 0.3f;
    bool TreeGPUInstancing = true;

    Engine::Handle<MenuScreens> ui;
    Engine::Handle<Vendor> vendor;

    // The current ride's session and its kind; none outside a ride.
    std::shared_ptr<Kelm::Session> session;
    std::shared_ptr<Kelm::SessionTraining> trainingSession;
    // The choices of the last offline training ride started, kept after it ends.
    std::optional<Kelm::TrainingSetup> lastTrainingSetup;
    std::shared_ptr<Kelm::SessionRacing> racingSession;
    // The last session, kept for the result screens after the world is unloaded.
    std::shared_ptr<Kelm::Session> snapshotSession;
    const std::shared_ptr<Kelm::Session>& Session() const { return session; }
    const std::shared_ptr<Kelm::Session>& SessionSnapshot() const { return snapshotSession; }
    void TakeSessionSnapshot();

    std::string GetOriginMenu() const { return originMenu; }
    void SetOriginMenu(std::string menu) { originMenu = std::move(menu); }
    // Runs once when the start menu is back, then is cleared.
    std::function<void()> onReturnedToStartMenu;
    void OnReturnedToStartMenu();

    double lastGelUpdate = 0;
    double lastSessionWorkerUpdate = 0;
    // The session whose step is on the worker's thread until the next frame starts.
    std::shared_ptr<Kelm::Session> sessionWorkerPending;
    int sessionWorkerHooks[2] = {0, 0};  // the frame's start and end
    Engine::Vector3 wind;

    bool InGame() const { return inGame; }
    // Also tells the data store, which holds its cloud sync back while a ride runs.
    void SetInGame(bool value);
    bool BeginnerGoalsShown = false;
    // A world scene is loading; the loading screen stays up.
    bool SceneLoading = false;
    // The loading screen waits for terrain tiles while this is set.
    bool WaitingForTerrainsReady = false;
    // The loading screen waits for the player's rider while this is set.
    bool WaitingForPlayerReady = false;
    bool PodiumActive = false;
    bool Paused = false;
    // Name tags counted as showing this frame; no more than NametagsShownMax show at once.
    int NametagsShowing = 0;
    static constexpr int NametagsShownMax = 20;

    // --- Starting a ride ---
    // Each start refuses (none, with a logged warning) while another ride is starting or
    // running, and refuses a ride whose records cannot be ridden, with a notice, before
    // anything loads. Otherwise the session is made current and its world scene loads.
    std::shared_ptr<Kelm::SessionRacing> StartRacing(
        std::shared_ptr<Kelm::Race> race, std::shared_ptr<Kelm::Rider> rider,
        std::vector<std::shared_ptr<Kelm::Rider>> riders, float timeOfDay, Kelm::Weather weather,
        float windSpeed, float windAngle, float difficultyPowerMult, float selfPowerBuff,
        float runinLength);
    std::shared_ptr<Kelm::SessionTraining> StartTraining(
        std::shared_ptr<Kelm::Workout> workout, std::shared_ptr<Kelm::Map> map,
        std::shared_ptr<Kelm::Route> route, Kelm::Discipline discipline,
        std::shared_ptr<Kelm::Rider> rider, std::vector<std::shared_ptr<Kelm::Rider>> companions,
        float timeOfDay, Kelm::Weather weather, float windSpeed, float windAngle);
    // Online starts, made by the game server's room-join message: no entrants or companions,
    // the own online rider, and the session marked online.
    std::shared_ptr<Kelm::SessionTraining> StartFreeRide(std::shared_ptr<Kelm::Workout> workout,
                                                         std::shared_ptr<Kelm::Map> map,
                                                         std::shared_ptr<Kelm::Route> route,
                                                         Kelm::Discipline discipline,
                                                         float timeOfDay, Kelm::Weather weather);
    std::shared_ptr<Kelm::SessionTraining> StartOnlineRide(std::shared_ptr<Kelm::Workout> workout,
                                                           std::shared_ptr<Kelm::Map> map,
                                                           std::shared_ptr<Kelm::Route> route,
                                                           float runinLength,
                                                           Kelm::Discipline discipline,
                                                           float timeOfDay, Kelm::Weather weather);
    std::shared_ptr<Kelm::SessionRacing> StartOnlineRacing(std::shared_ptr<Kelm::Race> race,
                                                           float timeOfDay, Kelm::Weather weather,
                                                           float runinLength);
    void TakeTeamSnapshot();
    // The online hub (the property GSU); none while offline.
    std::shared_ptr<WorldOnlineLink> onlineLink;
    WorldOnlineLink* GSU() const { return onlineLink.get(); }

    // --- Online riders and splines (WorldOnline.cpp; the online hub calls these) ---
    // Object name of an online rider other than the player's own ("MyPlayer"). Offline
    // riders are named "Rider_" and their rider's id, so the two never meet. Ids come from
    // the game server and are never looked up as object paths.
    static std::string RemotePlayerName(int playerId) {
        return "RemotePlayer_$" + std::to_string(playerId);
    }
    // Spawns the online rider of the record, driven by its RemotePlayer (the player's own
    // when the id is the signed-in player's online id), replacing any rider of that id. None
    // without a session or a record with a rider.
    Engine::Handle<Player> AddRemotePlayer(std::shared_ptr<Kelm::OnlinePlayer> onlinePlayer);
    // The same once the session current now has its route spline: a spline this client lacks
    // is asked for first. Dropped when that session has ended meanwhile.
    Engine::RoutineHandle AddRemotePlayerWhenReady(
        std::shared_ptr<Kelm::OnlinePlayer> onlinePlayer);
    void RemoveRemotePlayer(int playerId);
    void RemoveRemotePlayerIfExists(int playerId);
    Engine::Handle<RemotePlayer> GetRemotePlayerById(int playerId) const;

    // The result of a spline received from the game server.
    enum class ReceivedSpline {
        Stored,         // built and stored; the riders waiting for it are on it
        AlreadyStored,  // a received spline of that checksum is there already; nothing changed
        OwnSpline,      // the checksum names a spline of the player's own routes; refused
        BadChecksum,    // the record's MD5 is not the checksum it came with; refused
        TooLarge,       // the record decompresses past the cap; refused
        Unreadable,     // not gzip, or not a spline record; refused
        NoSession,
    };
    // Largest record a received spline may decompress to.
    std::size_t maxReceivedSplineBytes = std::size_t{16} * 1024 * 1024;
    // Checks and builds a spline the server sent (gzip of its record, and its checksum):
    // the record's MD5 must be the checksum, it may not decompress past the cap, and it never
    // replaces a spline of the player's own routes.
    ReceivedSpline ReceiveSplineData(const std::vector<std::uint8_t>& gzip,
                                     const std::string& checksum);
    // Files a spline of this client's own (a route it rides) under its record's checksum and
    // publishes it to the game server; `onMatched` gets the checksum once the server holds
    // it. Returns the checksum; empty, logged, when the record cannot be written or nothing
    // sends.
    std::string PublishOwnSpline(Engine::Handle<GameSpline> spline,
                                 std::function<void(const std::string&)> onMatched = {});
    // Files a spline of this client's own (a route it rides) under its checksum.
    void AddOwnSpline(const std::string& checksum, Engine::Handle<GameSpline> spline);
    // Puts a rider on the stored spline at that position, or takes it off its spline and
    // asks for it until it arrives (while the rider lives); nothing for an unknown rider.
    void PutRemotePlayerOnSpline(int playerId, const std::string& checksum, float position,
                                 bool fwd);
    // Moves an online rider's object the server names ("MyPlayer" or another online rider's
    // name); false, logged, for any other name.
    bool MoveObjectForServer(const std::string& objectName, const Engine::Vector3& position);
    // The server's weather for the current session; nothing without one.
    void ApplyServerWeather(Kelm::Weather weather, float timeOfDay, float windSpeed,
                            float windAngle);

    // Loads a world scene behind the loading screen; the route editor waits on the handle.
    Engine::RoutineHandle LoadWorldScene(Kelm::WorldScene worldScene);
    // The first scene path of the bundle whose file name, without extension and letter case,
    // is the identifier; "" when there is none.
    static std::string FindScenePathInBundle(const std::vector<std::string>& scenePaths,
                                             const std::string& sceneIdentifier);
    // Content bundles whose scenes were loaded for the current world, and the world's own.
    std::vector<std::shared_ptr<RemoteAssetBundle>> sceneRemoteAssetBundles;
    std::shared_ptr<RemoteAssetBundle> currentSceneRemoteAssetBundle;
    // How long the loading screen may wait for terrain and riders before the ride is given up.
    static constexpr double LoadingTimeoutSeconds = 120.0;

    // A scene loaded additively behind a loading message ("NONE" shows none); nothing while
    // another such load runs.
    std::optional<Engine::RoutineHandle> LoadScene(const std::string& sceneId,
                                                   const std::string& displayName,
                                                   std::function<void()> onFinish,
                                                   const std::string& messageLoad = "");
    std::optional<Engine::RoutineHandle> LoadSceneDelayed(const std::string& sceneId,
                                                          const std::string& displayName,
                                                          std::function<void()> onFinish,
                                                          float delay,
                                                          const std::string& messageLoad = "");

    // --- Loading a session ---
    // Spawns one rider from the rider template and binds it to its record.
    Engine::Handle<Player> AddCampaignRider(const std::shared_ptr<Kelm::Rider>& rider);
    void SessionLoaded();
    // Hands the session's weather, time of day and wind to the world's sky and weather.
    void SetupWeather();
    // The same once the session is loaded (new conditions from a game server); else nothing.
    void UpdateWeather();

    // --- Road furniture and convoy of a race (WorldFurniture.cpp) ---
    // Dresses the race's route spline (barriers, distance boards, start line or ramp, sprint
    // and mountain lines, finish line); nothing outside a race or without a route spline.
    void AddRoadFurniture();
    // The team car of a race; it stands in for the player's rider when he follows as the car.
    void AddCars();
    Engine::Handle<Car> AddCar(int number, bool frontCar);
    void AddHelicopter(bool setToActive);
    // The front camera motorbikes; the rear ones join 2 minutes after the race rolled out.
    void AddMotos();
    Engine::Handle<Moto> AddMoto(int number, bool frontMoto);
    Engine::Routine AddRearMotos();
    void SetupStartLineCamera(const Engine::Handle<Engine::Camera>& camera);
    void SetupFinishLineCamera(const Engine::Handle<Engine::Camera>& camera);
    // After a race's riders are in: the helicopter as the active camera, the start-ramp camera
    // of a time trial, the front motorbikes, and the rear motorbikes once the race rolls out.
    void AddRaceConvoy(const std::shared_ptr<Kelm::SessionRacing>& racing);
    // Tells the rear motorbikes of an online race that its event has started; none offline.
    std::function<bool()> onlineEventStarted;
    // Placement of a template along a spline, in the placed object's own axes (x right,
    // z forward). Each returns the placed object and throws RoadFurnitureError when it cannot
    // be placed (unknown template, negative distance, no road width near the spot).
    struct RoadFurnitureError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    static Engine::Handle<Engine::GameObject> PlaceRoadFurnitureAtTF(
        const std::string& templateName, const GameSpline& spline, float tf,
        const Engine::Vector3& offset);
    // A negative distance places at the road control point nearest to the point that far
    // before the spline's start.
    static Engine::Handle<Engine::GameObject> PlaceRoadFurnitureAtDistance(
        const std::string& templateName, const GameSpline& spline, float distance,
        const Engine::Vector3& offset);
    // widthOffset in half road widths to the right (negative: left); faceInwards turns the
    // object to face the road from its edge.
    static Engine::Handle<Engine::GameObject> PlaceSideObjectAtDistance(
        const std::string& templateName, const GameSpline& spline, float distance,
        float widthOffset, float zOffset, bool faceInwards);
    // Empties the in-race riders list before a race loads.
    void ResetRiderLists();

    // --- Line-up, roll-out and time-trial ramps (WorldLineUp.cpp) ---
    // Puts an offline session's riders in their start order and places them: a grid across
    // the road, or the start tent of a time trial (a race then sends its first rider or team
    // onto the ramp).
    void LineUpRiders();
    void LineUpRidersRoad();
    void LineUpRidersTT();
    // The roll-out screen's start button: the ride begins.
    void RollOut();
    void TrainingRollOut();
    // A 3 s countdown, then RaceRollOutDelayed.
    void RaceRollOut();
    // The next time-trial start: a rider or a team by the race's format; nothing on the road.
    void NextRamp();
    void NextRiderRamp();
    void DispatchToRamp(const Engine::Handle<Player>& player);
    void DispatchFromRamp(const Engine::Handle<Player>& player);
    void NextTeamRamp();
    void DispatchToRamp(const std::shared_ptr<Kelm::Team>& team);
    void DispatchFromRamp(const std::shared_ptr<Kelm::Team>& team);

    // --- Running a ride (WorldRunning.cpp) ---
    // The in-race and roll-out buttons and the screens' calls, reached by message name from
    // the content.
    static void Reflect(Engine::TypeBuilder<World>& t);
    // Per frame once the session has loaded: the workout of a training ride, the gels of a
    // race.
    void UpdateWorkoutSession();
    void UpdateRacingSession();
    // Each frame: the count of showing name tags starts at 0 and every tag fades in the
    // course order (online: the session's riders in their order), so that the first tags of
    // that order are the ones shown.
    void UpdateNametags();
    // At most once a second: a gel comes every 600 s (best staff) to 900 s (none); none in a
    // time trial.
    void UpdateGel();
    // The ride's clock stops (time scale 0) and the sound goes quiet, and back again.
    void Pause();
    void Unpause();
    void ShowCommandsMenu();
    void ShowSkipperMenu();
    // Route skipping needs a route at least this long, in metres shown.
    static constexpr float SkipperMinRouteMeters = 5000.0f;
    void ReverseRouteTap();
    void PromptChatTap();
    // A private message to the online user of that id.
    void PromptChatDM(std::int32_t toUser);
    // Opens an http or https address in the browser; anything else is refused and logged.
    void OpenURL(const std::string& url);
    // Starts the browser for an address already checked; tests put their own in.
    Engine::Device::UrlLauncher urlLauncher = Engine::Device::LaunchWithXdgOpen;
    static inline const std::string WorkoutCompleteQuestion =
        "You completed the workout!\n Compliance: {0}%\nWould you like to quit now?";

    // --- The session worker's frame hook (SessionWorker.cpp owner) ---
    // Deterministic runs step the session worker on the main thread instead of on its
    // thread (the race is the same either way); set before the ride starts.
    bool deterministicWorker = false;
    // Once the session has loaded: the worker on its thread, or stepped by the frame.
    void StartSessionWorker();
    // First thing of every frame: publishes the session's changed rider list for the worker.
    void UpdateSessionWorker();
    // At the end of every frame, once its state is final: publishes the rider list again and,
    // when a simulated second has passed, has the worker step, on the main thread or handed to
    // its thread.
    void HandOverSessionWorker();
    // Waits for a step handed to the worker's thread; every frame starts with it, and a
    // program that reads the worker's results between frames calls it first.
    void WaitForSessionWorker();
    // The two hooks of the frame that run the above; made by Start, removed by OnDestroy.
    void HookSessionWorker();

    // --- Ending a ride (WorldQuit.cpp, WorldUnload.cpp) ---
    // The confirmed quit of a running ride: the question with its warning, then the podium
    // when there are results to finish, else straight out.
    void QuitToMainMenuTap();
    void QuitToMainMenu();
    // Leaves the world now (the podium screen's quit).
    void QuitSessionTap();
    void QuitSession();
    // The "Disconnected" menu's OK: the online ride whose game server was lost ends, its
    // activity kept, and the player goes back to the menus.
    void DisconnectedOKTap();
    void LeaveLostOnlineRide();
    // Leaves the ride with `onReturned` as the one-shot return callback (a server-ordered
    // quit, a ride given up): the ride's scenes go, the start menu comes back and the session
    // fields are cleared.
    void QuitGame(std::function<void()> onReturned = {});
    void ShowFinalPodiumTap();
    Engine::RoutineHandle SetupPodiumCeremony(Kelm::PodiumMode mode);
    static constexpr float PodiumLoadingSeconds = 0.5f;
    static constexpr float PodiumSetupSeconds = 5.0f;
    // How long an online quit waits for the server's "QuitStats" before leaving anyway.
    static constexpr float QuitStatsTimeoutSeconds = 10.0f;
    void QuitOutOfGameTap();
    // Without confirmation the program quits at once.
    void QuitOutOfGame(bool confirm);
    void Logout();
    // Unloads every loaded scene but the base scene and the start menu, then the world's
    // content bundles with everything taken from them.
    Engine::Routine UnloadAllGameScenes();
    void DestroyAllSplines();
    void DestroySession();
    void UnloadSceneAssetsUnused();
    void MarkSceneRemoteAssetBundleNotLoaded();
    // Object names of the terrain-and-weather package's runtime and tools, and the sky's
    // cloud layer, which the podium takes away.
    static constexpr const char* EnvironmentRuntimeName = "EnvironmentRuntime";
    static constexpr const char* EnvironmentToolsName = "EnvironmentTools";
    static constexpr const char* CloudLayerName = "CloudLayer";
    static void DestroyEnvironmentTools();
    // Every level-of-detail group under the root, inactive ones too, shows its finest level.
    static void ForceHighestLOD(Engine::GameObject& root);
    static inline const std::string RaceNotFinishedNotice =
        "The race wasn't finished, so you can re-start it another time.";
    // The ride's scenes are going and the start menu is not back yet.
    bool Unloading() const { return unloading; }
    // The error notice of a ride that could not be loaded.
    static inline const std::string RideFailedNotice = "The ride could not be loaded.";

    // The rider of the scene object "MyPlayer"; none when missing.
    static Engine::Handle<Player> GetActivePlayer();
    // The first road spline whose object has this name; none when there is none.
    Engine::Handle<GameSpline> GetRouteSpline(const std::string& name) const;

    // Set by the dashboards when the player enters the career or the multiplayer side.
    GameMode gameMode = GameMode::Campaign;
    // The map's road splines. Published as an immutable list: thread-pool searches read it
    // while the main thread may replace it.
    using SplineList = std::vector<Engine::Handle<GameSpline>>;
    std::shared_ptr<const SplineList> RouteSplines() const {
        return std::atomic_load(&routeSplines);
    }
    void SetRouteSplines(SplineList splines);

    // The spline components under the object "RouteSplines", at any depth (main thread).
    static SplineList GetRouteSplines();
    // Refills the road splines; at the end of the frame files each in the spline store under
    // its checksum and starts linking its control points to the roads.
    void LoadRouteSplines();

    // Splines by checksum: the map's road splines, the ride's spline, received splines.
    std::map<std::string, Engine::Handle<GameSpline>> splineStore;
    // The checksums in the store that came from the server.
    std::set<std::string> receivedSplineChecksums;
    Engine::Handle<GameSpline> GetRemoteSpline(const std::string& checksum) const;
    // Files the spline under the checksum, replacing any stored before. Online riders on the
    // replaced spline keep their places on the new one; those waiting for the checksum start
    // at its beginning.
    void AddRemoteSpline(const std::string& checksum, Engine::Handle<GameSpline> spline);

    // A ride's route spline: the lead-in of `runinLength`, then the route's points once per
    // lap, collated, named "RouteSpline" on layer 20 and filed under its checksum.
    // None when the laps would take more than MaxRoutePoints points.
    Engine::Handle<GameSpline> CreateSpline(const Kelm::Route& route, float runinLength, int loops);
    static constexpr std::size_t MaxRoutePoints = 2'000'000;

    // The road point graph of the world, taken when a session has loaded.
    std::shared_ptr<Engine::ObjectPointGraph> pointGraph;

    // The enabled junction options of the map: objects tagged "JunctionArrow".
    std::vector<Engine::Handle<Kelm::JunctionOption>> junctionOptions;
    static std::vector<Engine::Handle<Kelm::JunctionOption>> GetJunctionOptions();
    void LoadJunctionOptions() { junctionOptions = GetJunctionOptions(); }

    // --- Levels of detail for close-ups (WorldLod.cpp) ---
    // Pins the most detailed level on every level-of-detail group under the root, inactive
    // ones included (the podium and rider previews).
    static void ForceHighestLOD(Engine::Transform& root);

protected:
    void Awake() override {
        if (Engine::ClaimSingleton(instance, *this))
            ClaimRideContext();
    }
    void Start() override;
    void Update() override;
    // A worker still running when the world goes is stopped.
    void OnDestroy() override;

private:
    Engine::Routine FileRouteSplines();
    Engine::Routine WorldSceneRoutine(Kelm::WorldScene worldScene);
    // Loads one scene additively, from its content bundle when it has one; `error` is left
    // empty on success and holds the message otherwise.
    Engine::Routine LoadSceneFromBundleOrLocal(std::string sceneId, bool makeActive, bool isTerrain,
                                               std::shared_ptr<std::string> error);
    bool CanStartRide(const Kelm::Map* map, const Kelm::Route* route);
    void BeginSession(const std::shared_ptr<Kelm::Session>& started);
    // The fields every online start shares: the server's session, the own online rider.
    void BeginOnlineSession(const std::shared_ptr<Kelm::Session>& started,
                            const std::string& fromMenu, float runinLength);
    // Ends a ride that could not be loaded: the error notice, and the start menu back.
    void FailRide(const std::string& message);

    Engine::Routine LoadTrainingSession(std::shared_ptr<Kelm::SessionTraining> training);
    Engine::Routine LoadRacingSession(std::shared_ptr<Kelm::SessionRacing> racing);
    Engine::Routine LoadOnlineFreeRide(std::shared_ptr<Kelm::SessionTraining> training);
    Engine::Routine LoadOnlineRacingSession(std::shared_ptr<Kelm::SessionRacing> racing);
    Engine::Routine GenericSceneLoad(std::string sceneId, std::string message,
                                     std::function<void()> onFinish, float delay);
    Engine::Routine UnloadGame();
    Engine::Routine PodiumCeremony(Kelm::PodiumMode mode);
    // What is shown once the start menu is back, by the kind of session left.
    static std::function<void()> OnlineReturn(std::shared_ptr<Kelm::Session> left);
    static std::function<void()> RaceReturn(std::shared_ptr<Kelm::SessionRacing> left);
    static std::function<void()> TrainingReturn(std::shared_ptr<Kelm::Session> left);
    // The end of a quit, online after the server's "QuitStats" (or its time-out).
    void LeaveOnline();
    void LeaveWorld();
    Engine::Routine QuitStatsTimeout(std::shared_ptr<bool> left);
    // Set while an online quit waits for the server; its flag is set once the wait is over.
    std::shared_ptr<bool> quitStatsPending;
    Engine::RoutineHandle podiumRoutine;
    // The load both kinds share: the start menu out, the route spline, one rider a frame.
    Engine::Routine LoadSession(std::shared_ptr<Kelm::Session> loading,
                                std::vector<std::shared_ptr<Kelm::Rider>> riders);
    Engine::Routine SwitchInGame(bool ig);
    // Line-up and roll-out (WorldLineUp.cpp).
    Engine::Routine RaceRollOutDelayed(std::shared_ptr<Kelm::SessionRacing> racing);
    Engine::Routine DispatchNextToRampAfter(std::shared_ptr<Kelm::SessionRacing> racing,
                                            bool teams);

    Engine::RoutineHandle worldSceneLoad;
    Engine::RoutineHandle sessionLoad;
    Engine::RoutineHandle gameUnload;
    bool genericLoadRunning = false;
    bool unloading = false;
    double sceneLoadingSince = 0;

    static inline Engine::Handle<World> instance;
    std::string originMenu;
    bool inGame = false;
    std::shared_ptr<const SplineList> routeSplines = std::make_shared<const SplineList>();
};
