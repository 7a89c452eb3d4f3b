/*
 * Rebuilds the road splines from the scene's road network. Map groups the roads' centre-line
 * points by route name, respaces each group and makes one spline per group. It then moves the
 * junction options from the old splines to the new ones and deletes the old set. The old splines
 * must live until the junctions are matched, because the match reads each old control point's
 * spline name and TF.
 */
#include "Scripts/Routes/RouteMapper.h"

#include <cmath>

#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/JunctionOption.h"
#include "Scripts/Routes/SplineMaker.h"
#include "engine/Roads/RoadNetwork.h"
#include "engine/Roads/RoadPiece.h"

void RouteMapper::Reflect(Engine::TypeBuilder<RouteMapper>& t) {
    t.Field("scanPointGraphAfter", &RouteMapper::scanPointGraphAfter)
        .Field("minPointDistance", &RouteMapper::minPointDistance)
        .Field("maxPointDistance", &RouteMapper::maxPointDistance);
}

std::vector<RouteMapper::RoadJob> RouteMapper::GroupRoads(
    const std::vector<Engine::Handle<Engine::Road>>& roads) {
    std::vector<RoadJob> jobs;
    for (const auto& road : roads) {
        const std::string& name = road->gameObject->name;
        const bool reversed = name.find('!') != std::string::npos;
        // Only the part from "#" on is cut off: "Col#1" and "Col#2!" both join "Col", the second
        // reversed, while "Col!" forms a route of its own under that full name.
        const std::size_t hash = name.find('#');
        const std::string routeName = hash == std::string::npos ? name : name.substr(0, hash);
        auto job = std::find_if(jobs.begin(), jobs.end(),
                                [&](const RoadJob& j) { return j.routeName == routeName; });
        if (job == jobs.end()) {
            jobs.push_back(RoadJob{routeName, {}});
            // Adding a job can move the vector's storage, so the iterator is taken afresh.
            job = jobs.end() - 1;
        }
        std::vector<Engine::Vector3> points = road->CenterLinePoints();
        if (reversed)
            std::reverse(points.begin(), points.end());
        // Each point keeps its road, from which Map later reads the piece and width.
        for (const Engine::Vector3& p : points)
            job->points.push_back(RoadPoint{road, p});
    }
    return jobs;
}

std::vector<RouteMapper::RoadPoint> RouteMapper::Respace(const std::vector<RoadPoint>& points,
                                                         float minDistance, float maxDistance) {
    std::vector<RoadPoint> kept;
    for (const RoadPoint& point : points) {
        if (kept.empty()) {
            kept.push_back(point);
            continue;
        }
        // This is a copy, not a reference: the fill below adds to the list, which can move its
        // storage, and each step must be measured from the same starting point.
        const Engine::Vector3 last = kept.back().position;
        const float distance = Engine::Vector3::Distance(last, point.position);
        // The distance is taken from the last kept point, so a run of close points is thinned
        // rather than dropped whole. A route's final point can be dropped this way too.
        if (distance < minDistance)
            continue;
        if (maxDistance > 0.0f && distance > maxDistance) {
            Engine::Log::Info("MAX DIST EXCEEDED: {}", distance);
            // A gap of 20 with a maximum of 7 gives n = 3, so two points are added at 1/3 and 2/3,
            // leaving steps of about 6.67.
            const int n = static_cast<int>(std::ceil(distance / maxDistance));
            for (int i = 1; n >= 2 && i < n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                kept.push_back(
                    RoadPoint{point.road, Engine::Vector3::Lerp(last, point.position, t)});
            }
        }
        kept.push_back(point);
    }
    return kept;
}

int RouteMapper::RematchJunctions(Engine::GameObject& routeSplines, bool breaks) {
    int rematched = 0;
    for (const auto& arrow : Engine::GameObject::FindGameObjectsWithTag("JunctionArrow")) {
        const auto option = arrow->GetComponent<Kelm::JunctionOption>();
        if (!option)
            continue;
        // A reference to the option's own field, so the assignment further down re-points the
        // junction itself.
        std::shared_ptr<SplineControlPoint>& cp = breaks ? option->breakCp : option->joinCp;
        if (!cp || !cp->Spline())
            continue;
        // Old and new splines are paired by object name; an option whose spline has no namesake
        // keeps its old values and is not counted.
        Engine::Transform* namesake = routeSplines.transform.Find(cp->Spline()->gameObject->name);
        const auto spline = namesake ? namesake->gameObject->GetComponent<GameSpline>()
                                     : Engine::Handle<GameSpline>();
        if (!spline)
            continue;
        // The old point's TF picks the index on the new spline, since respacing can change the
        // number of points and make the old index wrong.
        const int index = spline->GetSpline().ControlPointIndexAtTF(cp->TF());
        const auto replacement = spline->ControlPoint(index);
        if (!replacement)
            continue;
        cp = replacement;
        (breaks ? option->breakSpline : option->joinSpline) = spline;
        (breaks ? option->breakIndex : option->joinIndex) = index;
        ++rematched;
    }
    return rematched;
}

void RouteMapper::Map() {
    Engine::Runtime& runtime = gameObject->Owner();
    const auto network = runtime.FindObjectOfType<Engine::RoadNetwork>(true);
    if (!network) {
        Engine::Log::Error("RouteMapper: no road network in the scene");
        return;
    }
    // Written as a negation so that NaN is turned away as well as zero and negative values. Both
    // checks come before the scene is touched, so a refused run leaves it as it was.
    if (!(maxPointDistance > 0.0f)) {
        Engine::Log::Error("RouteMapper: maxPointDistance must be greater than 0, not {}",
                           maxPointDistance);
        return;
    }
    const auto roads = network->Roads();
    // The new parent keeps a temporary name until the old one has been found and renamed;
    // otherwise the search for "RouteSplines" could return the new object.
    const Engine::Handle<Engine::GameObject> made = runtime.CreateObject("New Game Object");
    const Engine::Handle<Engine::GameObject> old = runtime.Find("RouteSplines");
    if (old)
        old->name = "RouteSplinesOld";
    made->name = "RouteSplines";

    for (const RoadJob& job : GroupRoads(roads)) {
        const std::vector<RoadPoint> points =
            Respace(job.points, minPointDistance, maxPointDistance);
        const auto object = runtime.CreateObject(job.routeName, &made->transform);
        object->tag = "BaseRoute";
        const auto spline = object->AddComponent<GameSpline>();
        spline->StaticSpline = true;
        spline->GetSpline().SetInterpolation(Engine::SplineInterpolation::TCB);
        for (const RoadPoint& point : points)
            spline->GetSpline().AddPoint(point.position);
        // One control point was added per respaced point, so the same index reaches both the
        // control point and the road it came from.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto cp = spline->ControlPoint(static_cast<int>(i));
            const Engine::Road* road = points[i].road.Get();
            const auto piece =
                road != nullptr ? road->Piece() : Engine::Handle<Engine::RoadPiece>();
            cp->ModularRoad =
                piece ? piece->gameObject->Self() : Engine::Handle<Engine::GameObject>();
            if (piece)
                cp->RoadWidth = piece->width;
        }
        spline->RefreshSpline();
        Engine::Log::Info("Added {} spline control points for road {}", points.size(),
                          job.routeName);
    }

    Engine::Log::Info("Rematching junction arrows breaks and joins...");
    const int breaks = RematchJunctions(*made, true);
    const int joins = RematchJunctions(*made, false);
    Engine::Log::Info("Rematching complete. Rematched {} break(s) and {} join(s)", breaks, joins);

    // The old splines go only after both rematch passes, and at once, so that they are gone before
    // the point graph is built.
    if (const auto stale = runtime.Find("RouteSplinesOld"))
        runtime.DestroyImmediate(*stale);
    if (scanPointGraphAfter)
        SplineMaker::CreatePointGraphFromRouteSplines();
}

TAVRIN_REGISTER_COMPONENT(RouteMapper);
