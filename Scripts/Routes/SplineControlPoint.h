#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Scripts/Routes/PassingTimes.h"
#include "engine/Engine.h"
#include "engine/Spline/SplinePoint.h"

class GameSpline;

// A control point of the game's splines: the library's point plus what the game keeps
// with it (the road piece it was made from, the road width, the nearest road control point
// of a route spline, and the riders' passing times). Its spline and index are set by the
// spline on every refresh, so the thread-safe reads come from the spline's refreshed copy.
class SplineControlPoint : public Engine::SplinePoint {
public:
    // The road piece this point was made from; none on route splines.
    Engine::Handle<Engine::GameObject> ModularRoad;
    Engine::Handle<Engine::GameObject> Road() const { return ModularRoad; }
    Engine::Handle<Engine::GameObject> RoadGob() const { return ModularRoad; }

    // The road's width here in world units; 0 when never set.
    float RoadWidth = 0.0f;

    // The road control point nearest to this one; none until the linking reached it.
    std::shared_ptr<SplineControlPoint> ClosestRouteSegment() const {
        return closestRouteSegment.lock();
    }

    // Game time at which each rider (by his object's instance id) reached this point; safe
    // from any thread.
    std::map<std::uint64_t, float> Timechecks() const { return timechecks.Copy(); }
    // 0 when the rider has not reached this point.
    float Timecheck(std::uint64_t rider) const { return timechecks.Get(rider); }
    void SetTimeCheck(const Engine::GameObject& key, float time) {
        timechecks.Set(key.InstanceId(), time);
    }

    // The spline this point belongs to and its index there, as of the last refresh.
    Engine::Handle<GameSpline> Spline() const { return spline; }
    int Index() const { return index; }

    // Reads served from the spline's refreshed copy; safe off the main thread while the
    // spline is not refreshed. Without a spline they fall back to the point's own data.
    Engine::Vector3 ThreadSafePosition() const;
    float TF() const;
    float Distance() const;
    // The neighbours' local positions; at the ends of an open spline the point's own.
    Engine::Vector3 ThreadSafePreviousCpLocalPosition() const;
    Engine::Vector3 ThreadSafeNextCpLocalPosition() const;
    // The next point's ThreadSafeNextCpLocalPosition; zero without a next point.
    Engine::Vector3 ThreadSafeNextCpLocalPositionFollowUp() const;
    // The next point's in-handle; zero without a next point.
    Engine::Vector3 NextCpHandleIn() const;

private:
    friend class GameSpline;
    friend class SplineMaker;

    Engine::Handle<GameSpline> spline;
    int index = -1;
    std::weak_ptr<SplineControlPoint> closestRouteSegment;
    PassingTimes timechecks;
};
