#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "Scripts/BracBluetooth/SupportedResistanceRange.h"
#include "Scripts/Riders/PedalMode.h"
#include "Scripts/Riders/RiderPowerSource.h"
#include "Scripts/Riders/RiderSpeedModel.h"
#include "Scripts/Riders/RiderWorkerPositions.h"
#include "engine/Engine.h"
#include "engine/Physics/Physics.h"
#include "engine/Spline/MovementDirection.h"

class GameSpline;
class Player;
class RiderAI;
class RiderEngine;
class RiderPose;
class SplineControlPoint;
class CapsuleColliderSolver;
class RiderSphere;
class World;
namespace Engine {
class AnimationCurve;
class SplineFollower;
}  // namespace Engine
namespace Kelm {
struct Bunch;
class Curves;
class JunctionOption;
class Team;
class Session;
class SessionRacing;
}  // namespace Kelm

// Moves one rider along the session's route spline. The rider is split in two: an invisible
// leader object (the mouse) that a spline follower carries at the speed model's speed, and
// the visible body, which follows the mouse in the physics step at a lateral lane offset and
// is set onto the road surface by two raycasts, one above each wheel.
class RiderController : public Engine::Component {
    TAVRIN_COMPONENT(RiderController, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RiderController>& t);

    // Length of the road raycasts.
    static constexpr float hubcastHeight = 100;
    static constexpr float holdDist = 1.2f;
    static constexpr const char* FrontWheelPath =
        "Character/BikeContainer/Bike/Bike/ForksContainer/Forks/FrontWheel";
    static constexpr const char* BackWheelPath = "Character/BikeContainer/Bike/Bike/BackWheel";
    static constexpr const char* ForksPath = "Character/BikeContainer/Bike/Bike/ForksContainer";
    // Layers the road raycasts skip: riders, their triggers and the invisible ones.
    static constexpr int DefaultHubcastLayerMask =
        ~Engine::Physics::LayerMask(4, 8, 9, 18, 19, 21, 23);

    // What the rider's sound sources are told each frame.
    struct SoundState {
        bool quiet = true;
        bool drivetrainPlaying = false;
        float drivetrainPitch = 0;
        float drivetrainVolume = 0;
        bool freehubPlaying = false;
        float freehubPitch = 0.3f;
        float derailleurPitch = 1;
        int gearshifts = 0;
    };

    Engine::Handle<Player> player;
    Engine::Handle<World> world;
    Engine::Handle<Kelm::Curves> curves;
    Engine::Handle<RiderEngine> engine;
    Engine::Handle<RiderAI> riderAI;
    Engine::Handle<RiderPose> riderPose;
    std::shared_ptr<Kelm::Session> session;
    std::shared_ptr<Kelm::SessionRacing> sessionRacing;
    float masterOverrideWatts = 0;
    float masterOverrideCadence = 0;
    // Written by the session worker, read on the main thread: 1-based place in course order,
    // the bunch (which may no longer be in the session's list) and the place in it.
    std::atomic<int> positionOnRoad{0};
    Engine::SharedSnapshot<const Kelm::Bunch> CurrentBunch;
    std::atomic<int> PositionInBunch{0};
    float gradAngle = 0;
    float distanceRidden = 0;
    float elevationClimbed = 0;
    float dragCoeff = 1;
    float wpkg = 0;
    // Written on the main thread, read by the session's worker.
    std::atomic<float> watts{0};
    float cadence = 90;
    float speedMs = 0;
    float windAngleDelta = 1;
    float turnOffset = 0.01f;
    float verticalOffsetNoRaycast = 0.1f;
    Engine::Vector3 roadOffset;
    bool avoidanceEnabled = true;
    bool raycastVerticalPosition = false;
    bool ai = true;
    float breakingForce = 0;
    Engine::Vector3 lastPosition;
    float displacement = 0;
    // Ridden since the wheels last turned: they turn on drawn frames only.
    float wheelTurnDistance = 0;
    Engine::Handle<Engine::GameObject> frontWheel, backWheel, forks;
    std::shared_ptr<SplineControlPoint> currentCp, timecheckCp, lastTimecheckCp;
    bool moving = false;
    float aeroCoeff = 1;
    float ascentPenalty = 0;
    float descentPenalty = 0;
    float riderRotateSpeed = 5;
    float riderPositionSpeed = 10;
    RiderSpeedModel::Terms speedTerms;
    float avoidanceDistance = 1.2f;
    float moveSpeed = 1;
    Engine::Vector3 roadOffsetLerped;
    Engine::Handle<Engine::SplineFollower> mouseController;
    Engine::Handle<Engine::GameObject> mouse;
    Engine::Handle<Engine::GameObject> entropyPoint;
    Engine::Vector3 avoidanceVector;
    Engine::Vector3 mousePositionTransformed;
    float randomRoadOffsetRange = 0.3f;
    bool finishedSession = false;
    bool settledInScene = false;
    float mechanicScore = 0;
    Engine::Vector3 forksEulerAngles;
    Engine::Vector3 solverOffsetLerped;
    SoundState sfx;
    float lastGearshiftWatts = 0, lastGearshipGrad = 0;
    double lastGearshiftTime = 0;
    float distanceFromStartline = 0;
    int hubcastLayerMask = DefaultHubcastLayerMask;
    Engine::Vector3 hubcastOriginOffset{0, 2.5f, 0};
    float draftEntropy = 1;
    float RouteNormal = 0;
    float TimeElapsedFinished = 0;
    float forwardForceMultiplier = 2.1f, descentMultiplier = 50,
          carriedMomentumMultiplier = 0.00125f, carriedMomentumWeightFactor = 0.7f,
          carriedMomentumPowerFactor = 0.7f;
    float AvoidanceCoeff = 1;
    float InjectedWPKG = 0;
    float TimeElapsedOffset = 0;
    float attractWpkg = 0;

    // --- Trainer coupling ---
    int bpm = 0;
    // Reads the trainer even when this is not the session's own rider (a preview rider).
    bool ReadMetricsFromDevice = false;
    // Time of the last resistance write and the level it sent.
    float lastGradientUpdate = 0;
    float lastResistanceLevel = 0;
    // Resistance writes are at least this far apart.
    static constexpr float ResistanceInterval = 0.3f;
    // The resistance level for a road gradient, in the trainer's raw units: the gradient
    // scaled by the uphill and downhill settings, through the curve, across the trainer's
    // range, rounded to its step (halves to even). Not a number for a range without a step.
    static float ResistanceLevel(const Engine::AnimationCurve& curve, float gradAngle,
                                 float difficulty, float downhill,
                                 const Kelm::SupportedResistanceRange& range, float testLevel = 0);
    // Each frame, after every update: the power source's late step. A rider on the trainer
    // takes its readings into watts, heart rate and cadence; then every rider the server does
    // not place takes the template's overrides.
    void ReadTrainer();
    // The template's power and cadence overrides, where set.
    void ApplyPowerOverrides();
    // Each frame: sends the gradient's resistance level to the paired smart trainer.
    void UpdateControllable();

    // --- Drafting ---
    // What the session worker reads of one rider for the draft score: taken on the main thread
    // each frame and published whole.
    struct DraftSample {
        Engine::Vector3 position;
        Engine::Vector3 forward;
        float speedMs = 0;
        float gradAngle = 0;
        bool moving = false;
        bool settled = false;
        bool itt = false;
        Engine::Handle<Player> player;
        std::shared_ptr<Kelm::Team> team;
    };
    // What the worker's draft score decides; published whole, copied into the fields below by
    // the main thread.
    struct DraftResult {
        Engine::Handle<Player> closestRider;
        float dragCoeff = 1;
        Engine::Vector3 randomRoadOffset;
    };
    static constexpr float DraftRange = 15;
    static constexpr float DraftMaxAngle = 20;

    std::vector<Engine::Handle<RiderController>> draftRiders;  // main thread
    Engine::Handle<Player> closestRider;
    Engine::Vector3 randomRoadOffset;
    // The 3 s averages of net and raw trainer power (see the averages below).
    std::atomic<float> avgwatts3s{0}, avgwatts3sR{0};

    void AddDraftRider(const Engine::Handle<RiderController>& rider);
    void RemoveDraftRider(const Engine::Handle<RiderController>& rider);
    // Score of one rider R ahead for a rider at `self`; 0 when R cannot be drafted.
    static float DraftScore(const DraftSample& self, const DraftSample& other, bool sameTeam);
    // The once-a-second draft score; the session worker calls it.
    void DraftStep();
    // Main thread, each frame: publishes the sample and the draft list, takes the worker's
    // result.
    void UpdateDraft();
    // Main thread, each frame: the extra w/kg that draws a rider towards its partner.
    void UpdateAttraction();
    float DraftAdvantage() const;
    float NetWatts() const;
    float GetWatts() const;
    float InjectedWatts() const;
    float GetTrueWatts() const { return watts; }
    float DisplayWatts() const;
    float DisplayWpkg() const;
    Engine::Handle<Player> ClosestRider() const { return closestRider; }
    std::shared_ptr<const DraftSample> PublishedDraftSample() const { return draftSample.load(); }

private:
    bool IsOwnRider() const;
    DraftSample TakeDraftSample() const;
    void PublishDraftRiders();
    Engine::SharedSnapshot<const DraftSample> draftSample;
    Engine::SharedSnapshot<const std::vector<Engine::Handle<RiderController>>> draftRidersShared;
    Engine::SharedSnapshot<const DraftResult> draftResult;
    // A worker-side result not yet taken over by the main thread.
    std::atomic<bool> draftResultFresh{false};

public:
    // --- Lanes, avoidance and rider collision ---
    // The lane keeps this far from each road edge.
    static constexpr float RoadEdgeMargin = 1.5f;
    // Riders nearer than this (squared) alongside block easing towards them.
    static constexpr float BlockingDistanceSqr = 0.4356f;
    double lastRiderSphereAvoidance = -1000;
    Engine::Handle<RiderSphere> riderSphere;
    Engine::Handle<CapsuleColliderSolver> capsuleSolver;
    // The side trigger and the capsule solver of the rider object.
    void FindLaneParts();
    // The road width at the rider's control point, else the world's.
    float RoadWidth() const;
    bool HasCustomRoadWidth() const;
    // Half the road width less the edge margin: the lane's bound on either side.
    float RoadOffsetLimit() const;
    void AddRoadOffset(const Engine::Vector3& delta);
    void AddAvoidance(const Engine::Vector3& delta);
    void UpdateRoadOffsetConfines();
    // Eases the lane towards its target over one frame, blocked by riders alongside.
    void UpdateLaneEasing(float dt);
    // Weaves away from a draft partner that is too close, else drifts to its lane.
    void UpdateCloseFollowing(float dt);
    // The rider being drafted; none until drafting names one.
    const RiderController* DraftPartner() const;
    // The capsule push-out for the body placed at `center`, zero without a solver.
    Engine::Vector3 CapsulePushOut(const Engine::Vector3& center) const;
    float AvoidSpeed() const;
    // --- End of lanes ---

    // --- Route following, junctions and route changes ---
    // Tags of the map's road splines and of junction splines once a rider has used them.
    static constexpr const char* BaseRouteTag = "BaseRoute";
    static constexpr const char* JunctionSplineTag = "JunctionSpline";
    // Name of the ride's collated route spline.
    static constexpr const char* RouteSplineName = "RouteSpline";
    // How far ahead of the mouse a branch counts as about to be reached.
    static constexpr float JunctionLookAhead = 3.0f;
    static constexpr double JunctionCheckInterval = 0.25;
    static constexpr double TurnDuration = 2.0;
    // The nearest control point of a base road spline, that spline, and the rider's relative
    // position on it. RouteNormal: +1 towards the spline's end, -1 towards its start, 0 unknown.
    std::shared_ptr<SplineControlPoint> closestCp;
    Engine::Handle<GameSpline> closestSpline;
    float closestRouteTF = 0;
    std::vector<Engine::Handle<Kelm::JunctionOption>> turnOptions;
    // The branch the rider will take; the junction screen sets the player's choice here.
    Engine::Handle<Kelm::JunctionOption> SelectedJunctionOption;
    bool OnJunctionSpline = false;
    double lastJunctionCheck = -1000;
    int lastJunctionChoicesSignature = 0;
    // Never turned yet: no turn holds back the first scan.
    double lastTurn = -1000;

    void UpdateCurrentControlPoint();
    void UpdateRouteNormal();
    // Computes the travel direction along closestSpline and stores closestRouteTF.
    float CalculateRouteNormal();
    // Offers the branches ahead and takes the selected one when it is reached.
    void UpdateJunctionChoice();
    void SetRoute(Engine::Handle<GameSpline> newSpline, Engine::MovementDirection direction,
                  float position);
    void DoJunctionTurn(const Engine::Handle<Kelm::JunctionOption>& option);
    void RevertToNearestBaseRouteSpline();
    void ReverseDirection();
    void GoToPosition(float tf);
    // The direction along closestSpline. With RouteNormal 0 it logs an error and gives the
    // last direction told on the same spline, or none.
    std::optional<Engine::MovementDirection> RouteNormalMoveDirection() const;
    float LengthLeftNearestSpline() const;
    bool EnoughLengthLeftNearestSpline() const;
    bool IsTurning() const;

    // --- Averages, positions for the worker and the worker step ---
    // Samples are taken every 0.1 s into consecutive windows of these many samples.
    static constexpr int Window3s = 30, Window5s = 50, Window10s = 100;
    static constexpr double AverageInterval = 0.1;
    // Seconds a fresh gap to the leader stays available.
    static constexpr float TimecheckFreshness = 10;
    // What the distances read without a mouse or spline.
    static constexpr float NoDistanceFromFinish = 9999;

    double lastAvgPower = -1;
    float totalwatts = 0, avgwatts = 0;
    int avgPowerCount = 0;
    float totalwatts3s = 0, totaltruewatts3s = 0, avgtruewatts3s = 0, totalwatts3sR = 0;
    int avgPowerCount3s = 0;
    float totalwatts10s = 0, avgwatts10s = 0;
    int avgPowerCount10s = 0;
    float totalgrad5s = 0, avggrad5s = 0;
    int avgGradCount5s = 0;
    float totalgrad10s = 0, avggrad10s = 0;
    int avgGradCount10s = 0;
    float totalwattsBlock = 0, avgwattsBlock = 0;
    int avgPowerCountBlock = 0;
    float totalcadBlock = 0, avgcadenceBlock = 0;
    int avgCadCountBlock = 0;
    float avgSpeed = 0;
    // Read by the session worker for the time to the finish.
    std::atomic<float> avgSpeedKmph{0};
    float avgSpeedKmph3s = 0;

    // Written by the worker step, read on the main thread.
    std::atomic<float> _distanceFromStart{0}, _distanceFromFinish{99999}, _timeFromFinish{0},
        _distanceFromFront{0}, _timeFromFront{0};
    std::atomic<bool> _timecheckUpdated{false};
    // When the main thread last saw a fresh gap; a skip resets it.
    float lastTimecheckUpdate = -1000;

    float AvgWatts() const { return avgwatts; }
    float AvgWattsBlock() const { return avgwattsBlock; }
    float AvgCadenceBlock() const { return avgcadenceBlock; }
    float GetPower3sAvg() const { return avgwatts3s; }
    float GetAvgGrad5s() const { return avggrad5s; }
    float GetAvgGrad10s() const { return avggrad10s; }
    float GetAvgSpeed() const { return avgSpeed; }
    // Averaged w/kg divide by the body weight alone, not the total with the bike.
    float AvgWpkg() const { return PerBodyKg(avgwatts); }
    float AvgWpkg3s() const { return PerBodyKg(avgwatts3s); }
    float GetWpkg3sAvg() const { return AvgWpkg3s(); }
    float GetWpkg10sAvg() const { return PerBodyKg(avgwatts10s); }
    float GetWpkgTrue3sAvg() const { return PerBodyKg(avgtruewatts3s); }
    void ResetAvgWattsBlock();
    void ResetAvgCadBlock();
    // The trainer's current power reading; 0 without the Bluetooth link.
    float PowerReading() const;

    // The main thread saw a fresh gap to the leader less than 10 s ago.
    bool TimecheckFromFrontAvailable() const;
    float DistanceFromStartLine() const { return distanceFromStartline; }
    // Along the spline from its first control point (its last) to the mouse's control point,
    // to one control point; safe from the worker thread.
    float GetDistanceFromStart() const;
    float GetDistanceFromFinish() const;
    // The spline and mouse position last published for the worker (any thread).
    Engine::Handle<GameSpline> WorkerSpline() const;
    float WorkerTF() const { return mouseTF; }
    RiderWorkerPositions& Positions() { return positions; }
    const RiderWorkerPositions& Positions() const { return positions; }

    // The session worker's once-a-second step: distances and times, the gap to the leader,
    // the draft score and the physiology's zones.
    void UpdateWorker(const Kelm::Session& session);
    // Its first two parts: the distances, the time to the finish and the gap to the leader.
    void UpdateTimes(const Kelm::Session& session);
    // Main thread, each frame: the running averages, sampled every 0.1 s.
    void UpdateAverages();
    // Main thread, each frame: the body's pose and the mouse's place for the worker.
    void PublishWorkerPositions();
    // Main thread: the spline and time-check point for the worker, when either changed.
    void PublishWorkerRoute();
    // Main thread, each frame: takes over a fresh gap the worker marked.
    void TakeTimecheckMark();

    // --- Operations ---
    void SetupEnvironment();
    // Makes (or finds) the mouse and sets it riding the spline from its start.
    void SetupMouse(Engine::Handle<GameSpline> spline);
    void InitializePositions();
    void SetMouseTF(float tf);
    void SetRiderPositionRoadOffset(const Engine::Vector3& offset);
    void SetDisplacement(float d) { displacement = d; }
    // Turns both wheels as far as rolling `distance` (world units) takes them.
    void UpdateWheelsRotation(float distance);
    // The bike's wheels and forks are looked up again (a new bike was mounted).
    void ForgetBikeParts();
    // The wheels' radius in the rider's own space.
    static constexpr float WheelRadius = 0.34f;
    void UpdateAero();
    // The online riders' speed model; eases the speed terms and returns the speed.
    float CalculateControllerSpeedRemote();

    // --- Properties and queries ---
    float speedMph() const { return speedMs * 2.237f; }
    float speedKmph() const { return speedMs * 3.6f; }
    float WheelRPM() const { return speedMph() * 12.45f; }
    bool IsMoving() const { return moving && settledInScene; }
    bool IsPedalling() const { return NetWpkg() > 0.1f; }
    float NetWpkg() const;
    float Cadence() const;
    // Whether the rider reads the trainer: the session's own rider (asked of the world's
    // session until the rider's first update takes it over) or ReadMetricsFromDevice.
    bool ReadFromDevice() const;
    // The cadence of a rider not on the trainer, from its base cadence, speed and the road.
    float ModelledCadence() const;
    // Where the rider's power comes from, as its data names it: made when first asked and
    // made again only when that data changes. Main thread.
    const RiderPowerSource& PowerSource() const;
    float GetWPKG() const;
    Engine::SplineFollower* MouseController() const;
    Engine::Handle<GameSpline> CurrentSpline() const;
    // Hands the spline to the mouse, making the mouse first when there is none.
    void SetCurrentSpline(Engine::Handle<GameSpline> spline);
    Engine::Handle<Engine::GameObject> Mouse() const { return mouse; }
    Engine::Vector3 MouseControllerPosition() const;
    Engine::Vector3 MousePosition() const { return mousePositionTransformed; }
    float CourseDelta() const;
    float MomentumDelta() const { return RiderSpeedModel::MomentumDelta(gradAngle); }
    float TimeElapsed() const;
    Engine::Vector3 Entropy() const;
    // The animation's pedal mode; casual without an animation.
    PedalMode AnimationPedalMode() const;
    bool ShouldRaycastVerticalPosition() const;
    bool ShouldDoCapsuleAvoidance() const;
    bool IsITT() const;
    float GetNormalizedMouseDistance() const;
    float GetMouseDot() const;
    float GetRiderPositionSpeed() const { return riderPositionSpeed; }
    float GetRiderRotateSpeed() const { return riderRotateSpeed; }
    Engine::Vector3 GetAvoidanceVector() const { return avoidanceVector; }
    float GetGradAngle() const { return gradAngle; }

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // What the worker step needs of the route, replaced whole when the spline or the
    // time-check point changes.
    struct WorkerRoute {
        Engine::Handle<GameSpline> spline;
        std::shared_ptr<SplineControlPoint> timecheckCp;
    };
    float PerBodyKg(float w) const;
    // The refreshed spline and the mouse's control point index on it; -1 without them.
    int WorkerControlPoint(std::shared_ptr<GameSpline>& spline) const;
    RiderWorkerPositions positions;
    Engine::SharedSnapshot<const WorkerRoute> workerRoute;
    std::atomic<float> mouseTF{0};

    RiderSpeedModel::Inputs SpeedInputs(float wpkgForForce) const;
    float CalculateControllerSpeed();
    void UpdateGradient();
    void UpdateMouseTarget();
    void UpdateMotion();
    void UpdateWheels();
    void UpdateTimeCheck();
    void UpdateSounds();
    void StepBody(float step);
    void PlaceOnRoad();
    std::optional<Engine::Vector3> RoadPointBelow(const Engine::Vector3& origin) const;
    void FindBikeParts();
    double SceneLoadedTime() const;
    // Power, weight and speed from outside are refused when not finite.
    float CheckedWeight() const;
    // The power, or 0 W when it is not finite (logged once).
    float FinitePower();

    bool bikePartsFound = false;
    bool missedRoadLogged = false;
    mutable bool badInputLogged = false;
    bool badPowerLogged = false;
    Engine::Handle<Engine::GameObject> ownedMouse;
    float entropyPhase = 0;
    double startedAt = 0;
    float gearshiftGradThreshold = 1.5f;
    RiderSpeedModel::Terms remoteTerms;
    mutable std::unique_ptr<RiderPowerSource> powerSource;

    // Route following (RiderControllerRoute.cpp).
    std::vector<Engine::Handle<Kelm::JunctionOption>> GatherJunctionCandidates() const;
    bool BranchReached(const Kelm::JunctionOption& option, float tf) const;
    void TakeSelectedBranch();
    Engine::Routine FollowJunctionSpline(Engine::Handle<GameSpline> junctionSpline,
                                         std::shared_ptr<SplineControlPoint> joinCp,
                                         float joinNormal, bool joinOnFollowSpline);
    // The last non-zero travel direction and the spline it was told on.
    float lastValidRouteNormal = 0;
    Engine::Handle<GameSpline> lastValidRouteNormalSpline;
    // The control point whose missing successor was last logged, so it is logged once.
    std::shared_ptr<SplineControlPoint> loggedNoNextCp;
};
