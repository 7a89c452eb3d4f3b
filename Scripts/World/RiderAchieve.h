#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/Spline/MovementDirection.h"
#include "engine/UI/UI.h"

class GameSpline;
class MenuScreens;
class Player;
class RiderAI;
class RiderController;
class RiderEngine;
class SplineControlPoint;
namespace Kelm {
class Rider;
class Session;
}  // namespace Kelm

// Watches where a rider is on its spline: at the end of the spline it moves the rider onto a
// road to keep riding and, in a race, classifies it once as finished; it scores the sprint
// and mountain lines once each; and it keeps the distances to those lines for the tactics and
// the small points panel.
class RiderAchieve : public Engine::Component {
    TAVRIN_COMPONENT(RiderAchieve, Engine::Component)
public:
    // Distances while the race has no such line, and before the first update.
    static constexpr float NoLineDistance = 100000000.0f;
    static constexpr float NotMeasured = 999999.0f;
    // Continuations onto another spline are at least this far apart (engine seconds).
    static constexpr double ContinuationInterval = 3.0;
    // After a finish: the classification shows, and later the rider leaves the road.
    static constexpr float ClassificationDelay = 12.0f;
    static constexpr float RemovalDelay = 60.0f;
    // The points panel shows while the nearer line is within this window (world units).
    static constexpr float PanelBehind = -500.0f;
    static constexpr float PanelAhead = 1000.0f;
    // The points panel, under the global menu container.
    static constexpr const char* MiniClassPath = "Ingame/MiniClass";
    static constexpr const char* FinishCameraName = "finishline";
    static constexpr const char* ClassificationMenu = "Classification";

    Engine::Handle<Player> player;
    std::shared_ptr<Kelm::Rider> rider;
    Engine::Handle<RiderController> rcontroller;
    Engine::Handle<RiderAI> riderAI;
    Engine::Handle<RiderEngine> engine;
    Engine::Handle<MenuScreens> ui;
    std::shared_ptr<Kelm::Session> session;
    Engine::Handle<Engine::CanvasGroup> miniClassCg;
    double lastEndSplineUpdated = 0;
    bool sprintPassed = false;
    bool komPassed = false;

    // Along the route to the line, negative once passed.
    float DistanceToKOMPoint() const { return distanceToKOMPoint; }
    float DistanceToSprintPoint() const { return distanceToSprintPoint; }

    // The rider is at the end it rides towards: its TF within 1 / length of that end.
    static bool AtEndOfSpline(float tf, float length, Engine::MovementDirection direction);

    void UpdateFinish();
    void UpdateSprint();
    void UpdateKOM();
    void UpdatePointsLine();

protected:
    void Start() override;
    void Update() override;

private:
    // Puts the rider that reached its spline's end onto a spline to keep riding.
    void ContinueOntoSpline();
    // The classification of a racing rider that reached the finish, once.
    void Finish();
    // The line control point's distance along its spline less the rider's; NoLineDistance
    // without the line.
    float DistanceToLine(const std::shared_ptr<SplineControlPoint>& line) const;
    // Scores the line once when the rider has reached it on the line's own spline.
    bool PassLine(const std::shared_ptr<SplineControlPoint>& line, bool passed, bool sprint);
    Engine::Routine ShowClassificationAfter(float seconds);
    Engine::Routine RemoveAfter(float seconds, std::shared_ptr<Kelm::Session> finishedIn);

    double lastSlowSearch = -1000;
    float distanceToKOMPoint = NotMeasured;
    float distanceToSprintPoint = NotMeasured;
};
