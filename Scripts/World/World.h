#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/BracBluetooth/TestMetricsReading.h"
#include "Scripts/Core/Unit.h"
#include "Scripts/World/GameMode.h"
#include "Scripts/World/Session.h"
#include "engine/Engine.h"

class GameSpline;
namespace Kelm {
class JunctionOption;
class Route;
}  // namespace Kelm

// The world singleton of the base scene. Only the ride flag, the display units, the running
// session, the road splines, the spline store and the junction options exist so far; scene
// loading and spawning come with the race world.
class World : public Engine::Component {
    TAVRIN_COMPONENT(World, Engine::Component)
public:
    static World* Instance() { return instance.Get(); }

    static constexpr float WorldMeterFactor = 1.5f;
    static constexpr float RoadWidth = 6.0f;
    static constexpr float JunctionDist = 200.0f;
    static constexpr float JunctionDistMin = 2.0f;
    // Lead-in lengths of a ride's spline, in world units.
    static constexpr float LeadInDistance = 100.0f;
    static constexpr float LeadInDistanceTimeTrial = 40.0f;

    // True while a ride or race is running.
    // The loading screen waits for terrain tiles while this is set.
    bool WaitingForTerrainsReady = false;

    bool InGame() const { return inGame; }
    void SetInGame(bool value) { inGame = value; }

    // Set by the dashboards when the player enters the career or the multiplayer side.
    GameMode gameMode = GameMode::Campaign;
    // Test switch of the scene object, off in normal play: read-only records may be edited,
    // and a career-team kit purchase is neither checked against the balance nor charged.
    bool TEST_EDIT_ALL = false;

    // The units distances and speeds are shown in (Metric or Imperial).
    Unit UnitMode = Unit::Metric;

    // A test override of the trainer readings; off unless a scene or test turns it on.
    Kelm::TestMetricsReading TestReading;

    // The current ride's session; none outside a ride.
    std::shared_ptr<Session> session;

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
    Engine::Handle<GameSpline> GetRemoteSpline(const std::string& checksum) const;
    void AddRemoteSpline(const std::string& checksum, Engine::Handle<GameSpline> spline);

    // A ride's route spline: the lead-in of `runinLength`, then the route's points once per
    // lap, collated, named "RouteSpline" on layer 20 and filed under its checksum.
    Engine::Handle<GameSpline> CreateSpline(const Kelm::Route& route, float runinLength, int loops);

    // The enabled junction options of the map: objects tagged "JunctionArrow".
    std::vector<Engine::Handle<Kelm::JunctionOption>> junctionOptions;
    static std::vector<Engine::Handle<Kelm::JunctionOption>> GetJunctionOptions();
    void LoadJunctionOptions() { junctionOptions = GetJunctionOptions(); }

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    Engine::Routine FileRouteSplines();

    static inline Engine::Handle<World> instance;
    bool inGame = false;
    std::shared_ptr<const SplineList> routeSplines = std::make_shared<const SplineList>();
};
