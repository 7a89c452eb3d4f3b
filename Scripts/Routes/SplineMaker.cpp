/*
 * Turns splines into checksummed text records and back, links a spline's points to the nearest
 * road points, and answers searches and measurements on splines. The measurements read the
 * refreshed copy of a spline, so a changed spline needs a refresh before they reflect it. The
 * nearest and radius searches take the road list, rule out roads by the box around their control
 * points and ask the remaining ones for one candidate each. Linking runs such searches on the
 * thread pool in rounds bound by a frame budget, and the lead-in walk uses them to hop from road
 * to road.
 */
#include "Scripts/Routes/SplineMaker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include "Scripts/Content/Route.h"
#include "Scripts/Routes/SplineInterpolationNames.h"
#include "Scripts/World/World.h"
#include "engine/Services/Digest.h"
#include "engine/Services/Json.h"
#include "engine/Services/NumberFormat.h"

using Engine::Vector3;

namespace {

const Engine::Spline& Curve(const GameSpline& spline) {
    return spline.GetSpline();
}

float Clamp01(float tf) {
    return std::clamp(tf, 0.0f, 1.0f);
}

}  // namespace

// ---- The record ----

SplineSegment SplineMaker::GetSplineSegment(const GameSpline& spline, int index) {
    const Engine::Spline& s = Curve(spline);
    SplineSegment segment;
    std::shared_ptr<SplineControlPoint> cp = spline.ControlPoint(index);
    segment.Position = Vector3Serialize(s.ControlPointPosition(index));
    segment.LocalPosition = Vector3Serialize(s.ControlPointLocalPosition(index));
    segment.Distance = s.ControlPointDistance(index);
    segment.TF = s.ControlPointTF(index);
    segment.HandleIn = Vector3Serialize(s.HandleIn(index));
    segment.HandleInPosition = Vector3Serialize(s.HandleInPosition(index));
    // The record keeps the in-handle in both handle slots; readers rely on it.
    segment.HandleOut = Vector3Serialize(s.HandleIn(index));
    segment.HandleOutPosition = Vector3Serialize(s.HandleOutPosition(index));
    // Without a game control point the four neighbour fields keep the defaults of a fresh segment.
    if (cp) {
        segment.PrevCpLocalPos = Vector3Serialize(cp->ThreadSafePreviousCpLocalPosition());
        segment.NextCpLocalPos = Vector3Serialize(cp->ThreadSafeNextCpLocalPosition());
        segment.NextCpLocalPosFU = Vector3Serialize(cp->ThreadSafeNextCpLocalPositionFollowUp());
        segment.NextCpHandleIn = Vector3Serialize(cp->NextCpHandleIn());
    }
    // Point reads the list that Simplify edits, while the positions and distances above come from
    // the refreshed copy. The same index must mean the same point in both, so refresh after adding
    // or removing points.
    const Engine::SplinePoint& point = s.Point(index);
    segment.StartTension = point.startTension;
    segment.StartContinuity = point.startContinuity;
    segment.StartBias = point.startBias;
    segment.EndTension = point.endTension;
    segment.EndContinuity = point.endContinuity;
    segment.EndBias = point.endBias;
    return segment;
}

SplineData SplineMaker::GetSplineData(const GameSpline& spline) {
    const Engine::Spline& s = Curve(spline);
    SplineData data;
    data.Interpolation = EnumName(s.Interpolation()).value_or("");
    data.Closed = s.Closed();
    data.Tension = s.Tension();
    data.Continuity = s.Continuity();
    data.Bias = s.Bias();
    data.Length = s.Length();
    data.BaseRoute = spline.gameObject != nullptr && spline.gameObject->CompareTag("BaseRoute");
    int count = s.RefreshedPointCount();
    data.ControlPoints.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        data.ControlPoints.push_back(GetSplineSegment(spline, i));
    // A segment's entry is its starting control point's entry.
    for (int i = 0; i < count; ++i) {
        if (s.IsSegmentStart(i))
            data.Segments.push_back(data.ControlPoints[static_cast<std::size_t>(i)]);
    }
    return data;
}

namespace {

// The record is plain ASCII, so its bytes are the text's ASCII bytes.
void FillChecksum(SplineRecordCache::Entry& entry) {
    // The digest covers the text exactly as ToText made it, so a change in field order or number
    // format changes the checksum too.
    entry.checksum = Engine::Digest::Md5Hex(entry.text);
}

}  // namespace

// Builds text and checksum together, once per cache key, and shares the entry afterwards;
// SplineToJSON and GetChecksum are two views of it. The entry is filled before it is stored,
// because readers get it as const.
std::shared_ptr<const SplineRecordCache::Entry> SplineMaker::Record(const GameSpline* spline) {
    if (spline == nullptr)
        throw std::invalid_argument("No spline selected for export.");
    SplineRecordCache::Key key = SplineRecordCache::KeyOf(*spline);
    if (auto found = spline->recordCache.Find(key))
        return found;
    auto entry = std::make_shared<SplineRecordCache::Entry>();
    entry->text = GetSplineData(*spline).ToText();
    FillChecksum(*entry);
    spline->recordCache.Store(std::move(key), entry);
    return entry;
}

std::string SplineMaker::SplineToJSON(const GameSpline* spline) {
    return Record(spline)->text;
}

std::string SplineMaker::GetChecksum(const GameSpline* spline) {
    return Record(spline)->checksum;
}

// Has three ways out: a cached entry gives a completed task, a job already running for the same
// key gives its own task, and otherwise a new job is submitted. A null spline throws at once, not
// through the task.
Engine::Task<std::string> SplineMaker::GetChecksumAsync(const GameSpline* spline) {
    if (spline == nullptr)
        throw std::invalid_argument("No spline selected for export.");
    SplineRecordCache::Key key = SplineRecordCache::KeyOf(*spline);
    if (auto found = spline->recordCache.Find(key))
        return Engine::CompletedTask(found->checksum);
    // Callers that ask again before the first job ends share its task, so the text and digest are
    // not made twice.
    if (const Engine::Task<std::string>* pending = spline->recordCache.Pending(key))
        return *pending;
    // The record's fields are read here, on the main thread; its text and digest are made on
    // the pool.
    auto slot = std::make_shared<SplineRecordCache::Entry>();
    // The job captures the copied record and the slot, not the spline, so it can finish after the
    // spline is gone.
    Engine::Task<std::string> task = Engine::Runtime::Current().Pool().Submit(
        [slot, data = std::make_shared<const SplineData>(GetSplineData(*spline))] {
            slot->text = data->ToText();
            FillChecksum(*slot);
            return slot->checksum;
        });
    // The task's result is just the checksum; the slot goes along because it is what holds the
    // finished text.
    spline->recordCache.SetPending(std::move(key), task, slot);
    return task;
}

// Checks syntax, value types and the interpolation name before it creates the object, so a refused
// record throws without leaving an empty Spline object behind.
Engine::Handle<GameSpline> SplineMaker::JSONToSpline(const std::string& text) {
    Engine::Result<Engine::JsonNode> parsed = Engine::Json::Parse(text);
    if (!parsed)
        throw std::runtime_error(parsed.Error());
    // A record with a value of the wrong type is no spline record: no half-read spline.
    SplineData data;
    if (!parsed.Value().is_object())
        throw std::runtime_error("The text is not a spline record");
    if (!Engine::Json::FromJson(parsed.Value(), data, "spline record"))
        throw std::runtime_error("The spline record holds values of the wrong type");
    std::optional<Engine::SplineInterpolation> interpolation =
        FindEnumByName<Engine::SplineInterpolation>(data.Interpolation);
    if (!interpolation) {
        throw std::runtime_error("Requested value '" + data.Interpolation + "' was not found.");
    }
    Engine::Handle<Engine::GameObject> object = Engine::Runtime::Current().CreateObject("Spline");
    Engine::Handle<GameSpline> made = object->AddComponent<GameSpline>();
    Engine::Spline& s = made->GetSpline();
    s.SetInterpolation(*interpolation);
    s.SetClosed(data.Closed);
    s.SetTension(data.Tension);
    s.SetContinuity(data.Continuity);
    s.SetBias(data.Bias);
    // Positions, tension values and handles are read back; the record's distances, TF values and
    // neighbour fields are not, since the refreshed curve supplies them.
    for (const SplineSegment& entry : data.ControlPoints) {
        Engine::SplinePoint& point = s.AddPoint(static_cast<Vector3>(entry.Position));
        point.startTension = entry.StartTension;
        point.startContinuity = entry.StartContinuity;
        point.startBias = entry.StartBias;
        point.endTension = entry.EndTension;
        point.endContinuity = entry.EndContinuity;
        point.endBias = entry.EndBias;
        point.SetHandleIn(static_cast<Vector3>(entry.HandleIn));
        point.SetHandleOut(static_cast<Vector3>(entry.HandleOut));
    }
    // Must follow the last added point and come before linking, which takes its positions from the
    // refreshed copy.
    made->RefreshSpline();
    made->StaticSpline = true;
    // Outside a game the new points stay unlinked, and their ClosestRouteSegment gives none until
    // UpdateSplineReferences is run for this spline.
    if (World* world = World::Instance(); world != nullptr && world->InGame())
        UpdateSplineReferences(*made);
    return made;
}

// ---- Collation and linking ----

Engine::Handle<GameSpline> SplineMaker::CollateIntoSpline(const std::vector<Vector3>& points) {
    Engine::Handle<Engine::GameObject> object = Engine::Runtime::Current().CreateObject("Spline");
    Engine::Handle<GameSpline> made = object->AddComponent<GameSpline>();
    Engine::Spline& s = made->GetSpline();
    s.SetInterpolation(Engine::SplineInterpolation::Bezier);
    for (const Vector3& point : points)
        s.AddPoint(point);
    made->RefreshSpline();
    made->StaticSpline = true;
    // Taken after the refresh, because the record is read from the refreshed points. It also
    // leaves the record in the cache for later callers.
    made->checksum = GetChecksum(made.Get());
    if (World* world = World::Instance(); world != nullptr && world->InGame())
        UpdateSplineReferences(*made);
    return made;
}

namespace {
// The route records collate their splines through the road code.
[[maybe_unused]] const bool routesCollateHere = [] {
    // Runs during static initialisation; the constant exists just to make this assignment happen.
    // Route calls through the pointer and so needs no knowledge of SplineMaker.
    Kelm::Route::CollateSpline = &SplineMaker::CollateIntoSpline;
    return true;
}();
}  // namespace

// Returns before the linking is done: the routine spreads over frames, so ClosestRouteSegment can
// still give none right after this call.
void SplineMaker::UpdateSplineReferences(GameSpline& spline) {
    spline.StartRoutine(LinkControlPoints(spline.SelfAs<GameSpline>()));
}

namespace {

// One linking job: the positions read on the main thread, and the results the pool fills.
struct LinkBatch {
    // positions, found and errors share one index, which is also the point's index in
    // LinkControlPoints. Their sizes are fixed before the first worker starts and must stay so
    // while workers run.
    std::vector<Vector3> positions;
    std::vector<SplineMaker::ControlPointPtr> found;
    std::vector<std::string> errors;  // per position, empty when the search succeeded
    // The next position to claim. It can run past the end, since a worker that finds nothing left
    // has still added one.
    std::atomic<std::size_t> next{0};
    // Set when a search throws; workers then stop claiming, while searches already claimed still
    // finish.
    std::atomic<bool> failed{false};

    // Searches positions from next on until the deadline, the end or a failure, at least one
    // (a busy pool still makes progress). Positions are claimed one by one, so the searched
    // ones always form one run from where the batch began.
    void Work(std::chrono::steady_clock::time_point deadline) {
        for (bool first = true; !failed.load(); first = false) {
            if (!first && std::chrono::steady_clock::now() >= deadline)
                return;
            // fetch_add gives an index to one worker alone, so workers write to different elements
            // of found and errors and need no lock.
            const std::size_t i = next.fetch_add(1);
            if (i >= positions.size())
                return;
            try {
                // On a pool thread GetRouteSplines cannot look roads up by name and relies on the
                // world's list. With no list the search has no roads and throws, which ends the
                // linking through the catch below.
                found[i] = SplineMaker::GetClosestControlPoint(positions[i], nullptr);
            } catch (const std::exception& e) {
                errors[i] = e.what();
                failed.store(true);
            }
        }
    }
};

}  // namespace

// Works in rounds: submit workers that share one deadline, wait until they are done, then write
// their results into the points. The rounds go on until the points are all stored or a search has
// failed.
Engine::Routine SplineMaker::LinkControlPoints(Engine::Handle<GameSpline> spline) {
    std::vector<ControlPointPtr> points = spline->ControlPoints();
    // Null points are dropped before the positions are read, so that points and the batch's arrays
    // stay aligned.
    std::erase(points, nullptr);
    auto batch = std::make_shared<LinkBatch>();
    for (const ControlPointPtr& cp : points)
        batch->positions.push_back(cp->ThreadSafePosition());
    batch->found.resize(points.size());
    batch->errors.resize(points.size());
    Engine::ThreadPool& pool = Engine::Runtime::Current().Pool();
    // Counts the points written back so far. Between rounds it catches up with the batch's claimed
    // positions, so the next round continues where this one stopped.
    std::size_t stored = 0;
    while (stored < points.size()) {
        const auto deadline =
            std::chrono::steady_clock::now() +
            std::chrono::microseconds(static_cast<long long>(LinkFrameBudgetMs * 1000.0));
        // A short spline (a road at map load) needs no more than a worker or two.
        const std::size_t remaining = points.size() - stored;
        // One worker per 32 points left, at least one and at most the pool's size: 20 points give
        // 1 worker, 200 give 6, or 4 on a pool of 4. The clamp needs a pool size of at least one.
        const std::size_t wanted = std::clamp<std::size_t>(remaining / 32, 1, pool.Size());
        std::vector<Engine::Task<void>> workers;
        for (std::size_t w = 0; w < wanted; ++w)
            workers.push_back(pool.Submit([batch, deadline] { batch->Work(deadline); }));
        // The results may be read only once the round's workers are done, since until then they
        // still write to found, errors and next. Waiting this way yields to the frame instead of
        // blocking it.
        co_await Engine::WaitUntil{[workers] {
            return std::all_of(workers.begin(), workers.end(),
                               [](const Engine::Task<void>& t) { return t.IsDone(); });
        }};
        // With 10 points and three workers that all reach the end, next stands at 13, so the count
        // is capped at 10.
        const std::size_t searched = std::min(batch->next.load(), points.size());
        for (; stored < searched; ++stored) {
            // Results are stored in order up to the first error: links before that position are
            // kept, and the points from there on are left as they were.
            if (!batch->errors[stored].empty()) {
                Engine::Log::Error("Linking control points to the roads stopped: {}",
                                   batch->errors[stored]);
                co_return;
            }
            // The point keeps a weak link, so it does not hold the road point alive. found still
            // holds it here, so the test below fails only for a null result.
            points[stored]->closestRouteSegment = batch->found[stored];
            if (!points[stored]->ClosestRouteSegment())
                Engine::Log::Warning("Null closest route segment");
        }
    }
}

Engine::Task<SplineMaker::ControlPointPtr> SplineMaker::GetClosestControlPointAsync(
    const Vector3& position) {
    // The position is captured by value, because the caller's reference may be gone when the job
    // runs. The road list is read on the pool thread, so the world's list must be there.
    return Engine::Runtime::Current().Pool().Submit(
        [position] { return GetClosestControlPoint(position, nullptr); });
}

// ---- Searches ----

SplineMaker::SplineList SplineMaker::GetRouteSplines() {
    // The list is returned as a copy, so a search keeps its own set of handles even if the world
    // takes a new list meanwhile.
    if (World* world = World::Instance()) {
        std::shared_ptr<const World::SplineList> list = world->RouteSplines();
        if (list && !list->empty())
            return *list;
    }
    // Finding the roads by name is a scene lookup: main thread only.
    if (Engine::Runtime::HasCurrent() && Engine::Runtime::Current().IsMainThread())
        return World::GetRouteSplines();
    // The nearest searches report an empty list as NotFoundError, while the radius searches simply
    // find nothing.
    return {};
}

// Gives a road's single entry in a search: the nearest place on the curve first, then the control
// point that starts the segment there. On a straight segment from 0 to 100, a target beside 90
// gives the point at 0, not the nearer one at 100. GetClosestControlPointByList compares the
// control points themselves.
SplineMaker::ControlPointPtr SplineMaker::Candidate(const GameSpline& spline,
                                                    const Vector3& target) {
    const Engine::Spline& s = Curve(spline);
    if (s.RefreshedPointCount() == 0)
        return nullptr;
    int index = s.ControlPointIndexAtTF(s.NearestTF(target));
    return spline.ControlPoint(index);
}

namespace {

// The squared distance from a target to the box of a road's control points, computed the way
// a candidate's squared distance is: never more than that of any control point of the road.
float BoxDistanceSq(const Engine::Spline& s, const Vector3& target) {
    const Vector3& lo = s.ControlPointsMin();
    const Vector3& hi = s.ControlPointsMax();
    // How far a value lies outside the box on one axis: for a box from 10 to 20, 7 gives 3, 15
    // gives 0 and 26 gives 6. A target inside the box on all axes gets a bound of 0, so its road
    // is not ruled out.
    auto axis = [](float v, float min, float max) {
        return v < min ? min - v : (v > max ? v - max : 0.0f);
    };
    const Vector3 d{axis(target.x, lo.x, hi.x), axis(target.y, lo.y, hi.y),
                    axis(target.z, lo.z, hi.z)};
    return d.SqrMagnitude();
}

// One road in a search with the lower limit of its candidate's squared distance. The shared
// pointer keeps the road alive from the box test to the end of the search.
struct RoadBound {
    std::shared_ptr<GameSpline> spline;
    float boundSq = 0.0f;
};

// The roads of the list that still exist, each with its box's squared distance.
std::vector<RoadBound> BoundRoads(const SplineMaker::SplineList& splines, const Vector3& target,
                                  const GameSpline* excludeSpline) {
    std::vector<RoadBound> roads;
    roads.reserve(splines.size());
    for (const Engine::Handle<GameSpline>& handle : splines) {
        std::shared_ptr<GameSpline> spline = handle.Lock();
        if (!spline || spline.get() == excludeSpline ||
            spline->GetSpline().RefreshedPointCount() == 0)
            continue;
        const float boundSq = BoxDistanceSq(spline->GetSpline(), target);
        roads.push_back({std::move(spline), boundSq});
    }
    return roads;
}

// Whether a road's box lies clearly beyond a radius (with a margin for rounding).
bool BeyondRadius(const RoadBound& road, float radius) {
    // The margin errs towards searching: for radius 10 the limit is about 100.001, so a box at
    // 100.0005 is still searched. The added constant keeps a small margin even when the radius is
    // 0.
    return road.boundSq > radius * radius * (1.0f + 1e-5f) + 1e-12f;
}

}  // namespace

// Only the roads whose box could hold a nearer candidate are searched: the one whose box is
// nearest first, then the others in list order while their box is no farther than the best
// candidate. Ties keep the earlier road, as a search of every road in order would.
SplineMaker::ControlPointPtr SplineMaker::GetClosestControlPointFromSplines(
    const Vector3& target, const SplineList& splines) {
    return ClosestOf(target, splines, nullptr);
}

// Starts with the road whose box is nearest, since a good first candidate lets the loop below skip
// more of the others. Throws NotFoundError when no road gives a candidate.
SplineMaker::ControlPointPtr SplineMaker::ClosestOf(const Vector3& target,
                                                    const SplineList& splines,
                                                    const GameSpline* excludeSpline) {
    const std::vector<RoadBound> roads = BoundRoads(splines, target, excludeSpline);
    ControlPointPtr best;
    float bestSq = std::numeric_limits<float>::infinity();
    std::size_t bestOrder = 0;
    auto consider = [&](std::size_t order) {
        ControlPointPtr candidate = Candidate(*roads[order].spline, target);
        if (!candidate)
            return;
        const float sq = (candidate->ThreadSafePosition() - target).SqrMagnitude();
        // The order test is needed because one road is tried out of turn: if road 4 was searched
        // first and road 1 then ties with it, road 1 wins, as it would in a plain walk through the
        // list.
        if (!best || sq < bestSq || (sq == bestSq && order < bestOrder)) {
            best = std::move(candidate);
            bestSq = sq;
            bestOrder = order;
        }
    };
    std::size_t first = 0;
    for (std::size_t i = 1; i < roads.size(); ++i) {
        if (roads[i].boundSq < roads[first].boundSq)
            first = i;
    }
    if (!roads.empty())
        consider(first);
    for (std::size_t i = 0; i < roads.size(); ++i) {
        // A box exactly as far as the best is still searched, since an earlier road may tie: with
        // bestSq at 25, a box at 25 is searched and one at 26 is skipped. While nothing is found,
        // bestSq is infinite and no road is skipped.
        if (i != first && !(roads[i].boundSq > bestSq))
            consider(i);
    }
    if (!best) {
        throw NotFoundError("Unable to find any spline control point closest to start point " +
                            VectorText(target));
    }
    return best;
}

// Throws when no road gives a candidate, unlike the overload with a radius, which returns null.
SplineMaker::ControlPointPtr SplineMaker::GetClosestControlPoint(const Vector3& target,
                                                                 const GameSpline* excludeSpline) {
    return ClosestOf(target, GetRouteSplines(), excludeSpline);
}

SplineMaker::ControlPointPtr SplineMaker::GetClosestControlPoint(const Vector3& target,
                                                                 float radius,
                                                                 const GameSpline* excludeSpline) {
    ControlPointPtr best;
    // Starts at the radius and shrinks to the best distance so far, so later roads face a tighter
    // box test. With radius 50, candidates at 40, 45 and 20 leave the one at 20. A candidate
    // exactly at the radius is not taken, and ties keep the earlier road.
    float bestDistance = radius;
    for (const RoadBound& road : BoundRoads(GetRouteSplines(), target, excludeSpline)) {
        if (BeyondRadius(road, bestDistance))
            continue;
        ControlPointPtr candidate = Candidate(*road.spline, target);
        if (!candidate)
            continue;
        float distance = (candidate->ThreadSafePosition() - target).Magnitude();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

std::vector<SplineMaker::ControlPointPtr> SplineMaker::GetClosestControlPoints(
    const Vector3& target, float radius, const GameSpline* excludeSpline) {
    std::vector<ControlPointPtr> found;
    // Gives at most one point per road, in list order and not sorted by distance. The radius stays
    // fixed here, because a near road must not hide a farther one.
    for (const RoadBound& road : BoundRoads(GetRouteSplines(), target, excludeSpline)) {
        if (BeyondRadius(road, radius))
            continue;
        ControlPointPtr candidate = Candidate(*road.spline, target);
        if (candidate && (candidate->ThreadSafePosition() - target).Magnitude() < radius)
            found.push_back(candidate);
    }
    return found;
}

SplineMaker::ControlPointPtr SplineMaker::GetClosestControlPointByList(
    const Vector3& target, const GameSpline* excludeSpline) {
    ControlPointPtr best;
    float bestSq = std::numeric_limits<float>::infinity();
    for (const Engine::Handle<GameSpline>& handle : GetRouteSplines()) {
        std::shared_ptr<GameSpline> spline = handle.Lock();
        if (!spline || spline.get() == excludeSpline)
            continue;
        // Goes through the control points one by one, with no box test, so it costs more than
        // ClosestOf but finds the nearest control point itself. For a straight segment from 0 to
        // 100 and a target beside 90, that is the point at 100.
        for (const ControlPointPtr& cp : spline->ControlPoints()) {
            if (!cp)
                continue;
            float sq = (cp->ThreadSafePosition() - target).SqrMagnitude();
            if (sq < bestSq) {
                bestSq = sq;
                best = cp;
            }
        }
    }
    if (!best) {
        throw NotFoundError("Unable to find any spline control point closest to " +
                            VectorText(target));
    }
    return best;
}

// ---- Queries on one spline ----

SplineMaker::ControlPointPtr SplineMaker::GetClosestControlPointOnSpline(const Vector3& target,
                                                                         const GameSpline* spline) {
    return spline == nullptr ? nullptr : Candidate(*spline, target);
}

Vector3 SplineMaker::GetClosestPointOnSpline(const Vector3& target, const GameSpline* spline) {
    ControlPointPtr cp = GetClosestControlPointOnSpline(target, spline);
    // Gives the position of a control point, not the nearest place on the curve between points; a
    // null or empty spline gives the zero vector.
    return cp ? cp->ThreadSafePosition() : Vector3::zero;
}

float SplineMaker::GetClosestTFOnSpline(const Vector3& target, GameSpline& spline) {
    // Enables the spline and leaves it enabled, which is why it is not taken as const.
    spline.SetEnabled(true);
    return Curve(spline).NearestTF(target);
}

float SplineMaker::GetClosestDistanceOnSpline(const Vector3& target, GameSpline& spline) {
    spline.SetEnabled(true);
    const Engine::Spline& s = Curve(spline);
    return s.TFToDistance(Clamp01(s.NearestTF(target)));
}

bool SplineMaker::GetPointOnSpline(const Vector3& point, const GameSpline* spline) {
    if (spline == nullptr) {
        Engine::Log::Error("GetPointOnSpline: Spline is null");
        return false;
    }
    const Engine::Spline& s = Curve(*spline);
    float distance = (s.PositionAtTF(s.NearestTF(point)) - point).Magnitude();
    Vector3 splinePosition =
        spline->transform != nullptr ? spline->transform->Position() : Vector3::zero;
    Engine::Log::Info("GetPointOnSpline: {} , {}, {}", Engine::NumberFormat::RoundTrip(distance),
                      VectorText(point), VectorText(splinePosition));
    // On the spline means within 1 world unit of the nearest place on the curve, limit included:
    // 0.8 is on it, 1.2 is not.
    return distance <= 1.0f;
}

SplineMaker::ControlPointPtr SplineMaker::GetSegmentInDirection(const SplineControlPoint& current,
                                                                const Vector3& direction,
                                                                float distance) {
    std::shared_ptr<GameSpline> spline = current.Spline().Lock();
    if (!spline)
        return nullptr;
    const Engine::Spline& s = Curve(*spline);
    Vector3 tangent = s.TangentAtTF(current.TF());
    // The sign of the dot product tells whether the direction runs with or against the curve. From
    // distance 40, a step of 15 leads to 55 with the tangent and to 25 against it; a direction at
    // right angles counts as forward.
    float target =
        current.Distance() + (Vector3::Dot(direction, tangent) >= 0.0f ? distance : -distance);
    // A step past either end stops there, on a closed spline too: the distance does not wrap
    // round.
    target = std::clamp(target, 0.0f, s.Length());
    return spline->ControlPoint(s.ControlPointIndexAtDistance(target));
}

// ---- Geometry and elevation ----

float SplineMaker::GetSplineLength(const GameSpline& spline) {
    return Curve(spline).Length();
}

float SplineMaker::GetSplineElevation(const GameSpline& spline, int start, int end) {
    const Engine::Spline& s = Curve(spline);
    int count = s.RefreshedPointCount();
    // A negative or too large end stands for the end of the spline. end itself is exclusive, so
    // the last point compared is end - 1.
    if (end < 0 || end > count)
        end = count;
    float climb = 0.0f;
    for (int i = std::max(start, 0) + 1; i < end; ++i) {
        // Counts rises and ignores descents: heights 10, 14, 12, 15 give 4 + 3 = 7, while
        // GetSplineHeight gives the net 5 for them.
        float rise = s.ControlPointPosition(i).y - s.ControlPointPosition(i - 1).y;
        if (rise > 0.0f)
            climb += rise;
    }
    return climb;
}

float SplineMaker::GetSplineElevationByTF(const GameSpline& spline, float startTF, float endTF) {
    const Engine::Spline& s = Curve(spline);
    float climb = 0.0f;
    bool havePrevious = false;
    float previousHeight = 0.0f;
    for (int i = 0; i < s.RefreshedPointCount(); ++i) {
        float tf = s.ControlPointTF(i);
        // Stopping here relies on TF growing with the index.
        if (tf > endTF)
            break;
        if (tf < startTF)
            continue;
        float height = s.ControlPointPosition(i).y;
        // The first point inside the range just sets the starting height, so a climb between
        // startTF and that point is not counted.
        if (havePrevious && height > previousHeight)
            climb += height - previousHeight;
        previousHeight = height;
        havePrevious = true;
    }
    return climb;
}

float SplineMaker::GetSplineHeight(const GameSpline& spline, int start, int end) {
    const Engine::Spline& s = Curve(spline);
    int count = s.RefreshedPointCount();
    if (end < 0 || end > count)
        end = count;
    float rise = 0.0f;
    for (int i = std::max(start, 0) + 1; i < end; ++i) {
        // The steps cancel out to the last height minus the first, so a falling stretch gives a
        // negative result.
        rise += s.ControlPointPosition(i).y - s.ControlPointPosition(i - 1).y;
    }
    return rise;
}

float SplineMaker::GetSplineHeight(const GameSpline& spline, float tfStart, float tfEnd) {
    const Engine::Spline& s = Curve(spline);
    int start = s.ControlPointIndexAtTF(tfStart);
    int end = s.ControlPointIndexAtTF(tfEnd);
    // Two TF values that map to the same control point, or a range given backwards, yield 0
    // instead of a negative rise.
    if (end <= start)
        return 0.0f;
    return GetSplineHeight(spline, start, end);
}

float SplineMaker::DistanceBetweenTF(const GameSpline& spline, float tf1, float tf2) {
    const Engine::Spline& s = Curve(spline);
    // The order of the two values does not matter, and values outside 0 to 1 count as the ends. On
    // a closed spline this is not the shorter way round: places at 10 and 90 of a length of 100
    // are 80 apart.
    return std::fabs(s.TFToDistance(Clamp01(tf1)) - s.TFToDistance(Clamp01(tf2)));
}

float SplineMaker::DistanceBetweenPoints(const SplineControlPoint& cp1,
                                         const SplineControlPoint& cp2) {
    std::shared_ptr<GameSpline> spline = cp1.Spline().Lock();
    if (!spline)
        return 0.0f;
    // Both TF values are measured on the first point's spline, so the two points must lie on the
    // same one.
    return DistanceBetweenTF(*spline, cp1.TF(), cp2.TF());
}

Vector3 SplineMaker::PositionAtDistance(const GameSpline& spline, float distance) {
    return Curve(spline).PositionAtDistance(distance);
}

Engine::Quaternion SplineMaker::LookFromPointToNext(const GameSpline& spline, int index) {
    const Engine::Spline& s = Curve(spline);
    if (index < 0)
        return Engine::Quaternion::identity;
    // Coincident points (where a route's paths join) have no direction between them: look on
    // to the next point elsewhere. The last point of an open spline, or one with only
    // coincident points after it, looks along the way it came.
    const int count = s.RefreshedPointCount();
    const Vector3 here = s.ControlPointPosition(index);
    // As close as the look rotation can still tell a direction.
    auto apart = [&here](const Vector3& p) { return (p - here).Magnitude() > 1e-5f; };
    int next = s.NextIndex(index);
    // Three limits end the walk: a negative index at an open end, the return to the starting point
    // on a closed spline, and the point count. With points A, A, B, the look from index 0 passes
    // index 1 and goes to B.
    for (int steps = 0; next >= 0 && next != index && steps < count; ++steps) {
        if (apart(s.ControlPointPosition(next)))
            return Engine::Quaternion::LookRotation(s.ControlPointPosition(next) - here);
        next = s.NextIndex(next);
    }
    int previous = s.PreviousIndex(index);
    for (int steps = 0; previous >= 0 && previous != index && steps < count; ++steps) {
        if (apart(s.ControlPointPosition(previous)))
            return Engine::Quaternion::LookRotation(here - s.ControlPointPosition(previous));
        previous = s.PreviousIndex(previous);
    }
    // Reached when the spline has a single point or its points all coincide, so that no direction
    // exists.
    return Engine::Quaternion::identity;
}

Engine::Quaternion SplineMaker::RotationAtDistance(const GameSpline& spline, float distance) {
    const Engine::Spline& s = Curve(spline);
    // The look turns in steps: distances that map to the same control point give the same
    // rotation.
    return LookFromPointToNext(
        spline, s.ControlPointIndexAtDistance(std::clamp(distance, 0.0f, s.Length())));
}

Vector3 SplineMaker::PositionAtTF(const GameSpline& spline, float tf) {
    const Engine::Spline& s = Curve(spline);
    int count = s.RefreshedPointCount();
    if (count == 0)
        return Vector3::zero;
    // Snaps to a control point, unlike PositionAtDistance, which asks the curve. From TF 1 on it
    // gives the last control point, even on a closed spline.
    if (tf <= 0.0f)
        return s.ControlPointPosition(0);
    if (tf >= 1.0f)
        return s.ControlPointPosition(count - 1);
    return s.ControlPointPosition(s.ControlPointIndexAtTF(tf));
}

Engine::Quaternion SplineMaker::RotationAtTF(const GameSpline& spline, float tf) {
    return LookFromPointToNext(spline, Curve(spline).ControlPointIndexAtTF(tf));
}

std::vector<Vector3> SplineMaker::GetVectorPath(const GameSpline& spline) {
    const Engine::Spline& s = Curve(spline);
    std::vector<Vector3> path;
    path.reserve(static_cast<std::size_t>(s.RefreshedPointCount()));
    for (int i = 0; i < s.RefreshedPointCount(); ++i)
        path.push_back(s.ControlPointPosition(i));
    return path;
}

std::vector<Vector3> SplineMaker::GetPointsOnSplineBetween(const GameSpline& spline, float startTF,
                                                           float endTF) {
    std::vector<Vector3> points;
    // Equal bounds give an empty path, even when a control point lies exactly there.
    if (startTF == endTF)
        return points;
    const Engine::Spline& s = Curve(spline);
    float lo = std::min(startTF, endTF), hi = std::max(startTF, endTF);
    for (int i = 0; i < s.RefreshedPointCount(); ++i) {
        float tf = s.ControlPointTF(i);
        if (tf >= lo && tf <= hi)
            points.push_back(s.ControlPointPosition(i));
    }
    // The points were gathered in spline order, so a backward range is turned round to run from
    // startTF to endTF. With points at TF 0, 0.25, 0.5 and 0.75, the range 0.8 to 0.2 gives 0.75,
    // 0.5, 0.25.
    if (endTF < startTF)
        std::reverse(points.begin(), points.end());
    return points;
}

void SplineMaker::Simplify(GameSpline& spline, float minDistance) {
    Engine::Spline& s = spline.GetSpline();
    if (s.PointCount() < 2)
        return;
    // A point too close to the last kept point goes; the reference moves only to points that
    // stay, so a dense run is thinned rather than emptied.
    std::vector<int> removed;
    Vector3 reference = s.Point(0).position;
    for (int i = 1; i < s.PointCount(); ++i) {
        // For points at 0, 4, 8, 11 and 20 and a minimum of 10, 4 and 8 go, 11 stays as the new
        // reference, and 20 goes because it is 9 from 11. The first point stays in any case; the
        // last can go.
        if ((s.Point(i).position - reference).Magnitude() < minDistance) {
            removed.push_back(i);
        } else {
            reference = s.Point(i).position;
        }
    }
    // Removing from the back keeps the smaller indices still to be removed valid.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        s.RemovePoint(*it);
    spline.RefreshSpline();
}

std::string SplineMaker::VectorText(const Vector3& v) {
    return "(" + Engine::NumberFormat::Format(v.x, "F2") + ", " +
           Engine::NumberFormat::Format(v.y, "F2") + ", " +
           Engine::NumberFormat::Format(v.z, "F2") + ")";
}

// ---- The lead-in ----

std::vector<Vector3> SplineMaker::GetLeadInVectorPath(const std::vector<Vector3>& mainPath,
                                                      float distance) {
    // Walks the roads away from the route's start, beginning at the nearest road point and against
    // the route's first step, and gathers control points until the distance is covered. The path
    // is gathered backwards and reversed at the end, so that it leads towards the start. Neither
    // the start nor the nearest road point is added before the walk.
    std::vector<Vector3> path;
    if (distance <= 0.0f)
        return path;
    if (mainPath.size() < 2)
        throw std::invalid_argument("A lead-in needs a route of at least two points");
    const Vector3& start = mainPath[0];
    const Vector3& second = mainPath[1];

    ControlPointPtr nearest = GetClosestControlPoint(start, nullptr);
    std::shared_ptr<GameSpline> spline = nearest->Spline().Lock();
    if (!spline)
        throw NotFoundError("The nearest road control point has no spline");
    int d = 1;
    ControlPointPtr next = spline->ControlPoint(Curve(*spline).NextIndex(nearest->Index()));
    // When the route's first step runs along rising indices, the walk takes falling ones, and the
    // other way round. At the end of an open road there is no next point, so d stays 1 and the
    // first step already leaves the road.
    if (next && Vector3::Dot(second - start,
                             next->ThreadSafePosition() - nearest->ThreadSafePosition()) > 0.0f)
        d = -1;

    Vector3 current = nearest->ThreadSafePosition();
    float currentWidth = nearest->RoadWidth;
    int startIndex = nearest->Index();
    int candidate = startIndex + d;
    // Adds up straight lines between taken points, including the gap crossed by a hop.
    float walked = 0.0f;
    int hopsWithoutPoint = 0;
    for (int step = 0;; ++step) {
        // Bounds the whole walk, which could otherwise circle among points that add no length.
        if (step >= MaxLeadInSteps)
            throw std::runtime_error("Lead-in walk did not finish");
        Engine::Log::Info(
            "Start index: ${0} . Track direction: {1} . New index: ${2} . Spline length: ${3}",
            startIndex, d, candidate, spline->ControlPointCount());
        // The index is not wrapped, so running off either end leads to a hop on a closed road too.
        if (candidate < 0 || candidate >= spline->ControlPointCount()) {
            // Roads meeting end to end: hop to the nearest point of another road. A walk that
            // keeps hopping without taking a point is lost.
            if (++hopsWithoutPoint > MaxLeadInHops)
                throw std::runtime_error("Lead-in walk found no way along the roads");
            // The current road is excluded, since otherwise the search could return the very end
            // just reached. With no other road to search, it throws NotFoundError.
            ControlPointPtr hop = GetClosestControlPoint(current, spline.get());
            std::shared_ptr<GameSpline> hopSpline = hop->Spline().Lock();
            if (!hopSpline)
                throw NotFoundError("The road control point of a hop has no spline");
            // A hop joins roads only where they meet; with no road within a few road widths
            // the lead-in ends here, shorter, rather than jumping across the map.
            const float width = currentWidth > 0.0f ? currentWidth : World::RoadWidth;
            // Measured to the other road's curve and not to the hop's control point, which may lie
            // a long segment away although the roads meet.
            const float gap = Curve(*hopSpline).FindNearest(current).separation;
            if (gap > width * MaxLeadInHopWidths) {
                Engine::Log::Warning(
                    "Lead-in ends after {} of {}: no road continues within {} of {}",
                    Engine::NumberFormat::RoundTrip(walked),
                    Engine::NumberFormat::RoundTrip(distance),
                    Engine::NumberFormat::RoundTrip(width * MaxLeadInHopWidths),
                    VectorText(current));
                // The points gathered so far are still reversed and returned.
                break;
            }
            spline = hopSpline;
            int h = hop->Index();
            if (h < 0) {
                Engine::Log::Error("INDEX NOT FOUND");
                h = 0;
            }
            // At a road's end the walk turns back along it. The hop's point is the start of
            // the segment nearest to the walk, so the end of an open road is its last
            // segment's start (or its last point); its beginning is its first point.
            const int count = spline->ControlPointCount();
            const bool atLast = h >= count - 2;
            const bool atFirst = h == 0;
            int newDirection = d;
            // On a road of two points, h = 0 counts as both first and last, so the current
            // direction decides which way the walk turns.
            if (atLast && d >= 1) {
                newDirection = -1;
            } else if (d <= -1 && atFirst) {
                newDirection = 1;
            }
            startIndex = h - d;
            // A kept direction gives h itself: h = 4 with d = 1 continues at 4. A turn gives a
            // point farther back: on a road of 10 points, h = 8 with d = 1 turns and continues at
            // 8 - 1 - 1 = 6.
            candidate = h - d + newDirection;
            d = newDirection;
            continue;
        }
        ControlPointPtr point = spline->ControlPoint(candidate);
        Vector3 position = point->ThreadSafePosition();
        path.push_back(position);
        hopsWithoutPoint = 0;
        walked += (position - current).Magnitude();
        // The point that reaches the distance is already in the path, so the lead-in can be longer
        // than asked: points 30 apart and a distance of 100 give four points and 120.
        if (walked >= distance)
            break;
        current = position;
        currentWidth = point->RoadWidth;
        startIndex = candidate;
        candidate += d;
    }
    std::reverse(path.begin(), path.end());
    return path;
}
