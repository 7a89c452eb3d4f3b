#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"

class GameSpline;
class Player;
class RemoteMetrics;
class RiderController;
namespace Engine {
class SplineFollower;
}
namespace Kelm {
class JunctionOption;
struct Readings;
class Session;
struct OnlinePlayer;
}  // namespace Kelm

// Moves a rider of an online session from the game server's state. The rider's own speed
// model, mouse and body placement are left alone (its power source follows the server): this
// component owns a follower object of its own ("<rider>_RemoteMouse") that the server's
// states place on the spline and that runs on at the last speed between them, and eases the
// body after it in the physics step. For the player's own rider it also reports junction
// turns and new route splines to the server.
class RemotePlayer : public Engine::Component {
    TAVRIN_COMPONENT(RemotePlayer, Engine::Component)
public:
    // The follower's name is the rider's with this appended.
    static constexpr const char* MouseSuffix = "_RemoteMouse";
    // Without a server speed for this long the local speed model drives the follower.
    static constexpr double StaleSpeedSeconds = 2.0;
    // A body farther than this from its target jumps there instead of easing.
    static constexpr float JumpDistance = 50.0f;
    // Riders nearer than this alongside block the sideways easing towards them.
    static constexpr float BlockingDistance = 0.66f;

    // One state of the rider from the server, as the rider-state message carries it.
    struct ServerState {
        float ping = 0, speed = 0, tf = 0, gradient = 0, distance = 0, roadOffset = 0;
        int pedalMode = 0;
        int place = 0;
        bool forward = true;
    };

    Engine::Handle<RiderController> riderController;
    Engine::Vector3 roadOffsetLerped;
    Engine::Vector3 solverOffsetLerped;
    float startedTime = 0;
    float avgSpeedMps3s = 0;
    int ticks3s = 0;
    float lastTicksReset3s = 0;
    float lastServerSpeedUpdate = 0;
    // The distance of the last state applied; none before the first.
    std::optional<float> serverDistance;
    float maxRoad = 0, minRoad = 0;
    float avoidance = 0;
    bool stiffenPosRotLerp = false;
    bool smoothTransitionerTrip = false;
    float controllerSpeed = 0;
    Engine::Handle<Player> player;
    Engine::Handle<::RemoteMetrics> RemoteMetrics;
    // The rider's online record: set by the world when it spawns the rider; its live fields
    // are written by the server's messages and by this component.
    std::shared_ptr<Kelm::OnlinePlayer> onlinePlayer;
    Engine::Handle<Engine::SplineFollower> MouseController;
    Engine::Handle<Engine::GameObject> Mouse;

    // Caches the rider's parts on the same object.
    void SetupEnvironment();
    // The server's speed; the follower runs at it until the next one, or until it is stale.
    void SetSpeed(float speed);
    // Moves the follower to the TF at once; ignored while there is no follower.
    void SetMousePositionTF(float tf);
    // Everything a rider-state message changes: the record's live fields, the controller's
    // speed, gradient and distance, the pedal mode, then the speed and the TF.
    void ApplyServerState(const ServerState& state);
    // Rider states come by UDP, so one may arrive after a later one. The server's distance
    // ridden only grows while the rider rides on: a state a little behind the last one applied
    // was sent before it and would pull the rider back. A step back of StaleStateSpan or more
    // is the server placing the rider anew, and is taken.
    bool OlderThanApplied(const ServerState& state) const;
    static constexpr float StaleStateSpan = 50.0f;
    // Puts the rider on the spline at that TF and direction. With neither checksum nor
    // spline the rider leaves its spline and the follower pauses.
    void SetExistingSpline(const std::string& checksum, Engine::Handle<GameSpline> spline,
                           float position, bool fwd);
    // Publishes the own rider's new spline; once the server holds it the rider starts on it.
    void SetNewSpline(Engine::Handle<GameSpline> spline);
    // Reports the own rider's junction turn and holds the body steady until the server moves
    // the rider onto the junction spline.
    void DoJunctionTurn(Engine::Handle<Kelm::JunctionOption> option);
    // A sideways push away from a close rider (x only), kept within -1..1.
    void AddAvoidance(const Engine::Vector3& delta);
    // W/kg of a training zone with the online record's anaerobic threshold.
    float ZoneToWPKG(float zone) const;
    bool IsMoving() const;
    void UpdateRoad();

    // --- Read-only figures ---
    std::shared_ptr<Kelm::Session> session() const;
    // The session's own online rider.
    bool IsOwnRider() const;
    Engine::Vector3 Entropy() const;
    Engine::Vector3 MousePosition() const;
    Engine::Vector3 RoadOffset() const;
    float MaxRoadOffset() const;
    float MinRoadOffset() const { return -MaxRoadOffset(); }
    // The server's relayed figures while the game connection is up. Without it the own rider
    // shows its trainer, and every other rider keeps its last relayed figures: a rider never
    // shows another's power.
    int Power() const;
    int Cadence() const;
    int BPM() const;
    float SpeedMps() const;
    float SpeedMph() const { return SpeedMps() * 2.237f; }
    float SpeedKmph() const { return SpeedMps() * 3.6f; }
    float DistanceRidden() const;
    float AvgSpeedMps() const;
    float AvgSpeedKmph() const { return AvgSpeedMps() * 3.6f; }
    float AvgSpeedMps3s() const { return avgSpeedMps3s; }
    float AvgSpeedKmph3s() const { return avgSpeedMps3s * 3.6f; }
    float DistanceOnSpline() const;
    float DistanceFromEndOfSpline() const;
    float VerticalOffset() const;
    float RiderPositionSpeed() const;
    float RiderRotateSpeed() const;
    float ControllerSpeedCalculated() const;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    // A relayed figure of the record, or the local trainer's for the own rider offline.
    int Figure(int Kelm::OnlinePlayer::*relayed, int Kelm::Readings::*local) const;
    void SetupMouse();
    void EaseSideways(float dt);
    Engine::Routine SmoothTransition();
    void PlaceBody(float step);
};
