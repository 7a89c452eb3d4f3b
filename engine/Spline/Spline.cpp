#include "engine/Spline/Spline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Engine {

namespace {

// Unit direction from a to b in double precision; zero when they coincide.
Vector3 Direction(const Vector3& a, const Vector3& b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double dz = static_cast<double>(b.z) - a.z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len == 0.0)
        return Vector3::zero;
    return {static_cast<float>(dx / len), static_cast<float>(dy / len),
            static_cast<float>(dz / len)};
}

double DistanceSq(const Vector3& a, const Vector3& b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double dz = static_cast<double>(b.z) - a.z;
    return dx * dx + dy * dy + dz * dz;
}

CubicBezier Degenerate(const Vector3& p) {
    return CubicBezier::Line(p, p);
}

// Steps of the nearest-point refinement. Newton's steps converge quadratically from the
// chord's nearest point; the golden-section fallback shrinks its interval to about 1e-10 of
// its width, well below float resolution.
constexpr int NewtonIterations = 8;
constexpr int RefineIterations = 48;

}  // namespace

void Spline::SetSamplesPerSegment(int samples) {
    samplesPerSegment = std::clamp(samples, 1, MaxSamplesPerSegment);
}

// ---- Control points ----

SplinePoint& Spline::Point(int index) {
    return *PointPtr(index);
}

const SplinePoint& Spline::Point(int index) const {
    return *PointPtr(index);
}

const std::shared_ptr<SplinePoint>& Spline::PointPtr(int index) const {
    if (index < 0 || index >= PointCount())
        throw std::out_of_range("spline point index " + std::to_string(index) + " out of range");
    return points[static_cast<std::size_t>(index)];
}

int Spline::IndexOf(const SplinePoint& point) const {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].get() == &point)
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<SplinePoint> Spline::MakePoint(const Vector3& localPosition) const {
    std::shared_ptr<SplinePoint> point =
        pointFactory ? pointFactory() : std::make_shared<SplinePoint>();
    if (!point)
        throw std::logic_error("spline point factory returned no point");
    point->position = localPosition;
    return point;
}

SplinePoint& Spline::AddPoint(const Vector3& localPosition) {
    points.push_back(MakePoint(localPosition));
    return *points.back();
}

SplinePoint& Spline::AddPointObject(std::shared_ptr<SplinePoint> point) {
    if (!point)
        throw std::invalid_argument("spline point is null");
    points.push_back(std::move(point));
    return *points.back();
}

SplinePoint& Spline::InsertPoint(int index, const Vector3& localPosition) {
    if (index < 0 || index > PointCount())
        throw std::out_of_range("spline insert index " + std::to_string(index) + " out of range");
    auto it = points.insert(points.begin() + index, MakePoint(localPosition));
    return **it;
}

void Spline::RemovePoint(int index) {
    PointPtr(index);  // bounds check
    points.erase(points.begin() + index);
}

// ---- Refresh ----

int Spline::NeighbourIndex(int index, int step) const {
    const int n = PointCount();
    if (closed) {
        if (n < 2)
            return -1;
        return ((index + step) % n + n) % n;
    }
    const int k = index + step;
    return k >= 0 && k < n ? k : -1;
}

// Automatic handles lie along the line through the two neighbours; each reaches a third of
// the way to the neighbour on its side. At an open end both handles point along the chord to
// the single neighbour, a third of its length.
void Spline::ComputeAutoHandles() {
    const int n = PointCount();
    for (int i = 0; i < n; ++i) {
        SplinePoint& point = *points[static_cast<std::size_t>(i)];
        if (!point.autoHandles)
            continue;
        const int prev = NeighbourIndex(i, -1);
        const int next = NeighbourIndex(i, 1);
        const Vector3 p = point.position;
        if (prev >= 0 && next >= 0) {
            const Vector3 pp = points[static_cast<std::size_t>(prev)]->position;
            const Vector3 pn = points[static_cast<std::size_t>(next)]->position;
            const Vector3 d = Direction(pp, pn);
            point.handleIn = -d * (Vector3::Distance(p, pp) / 3.0f);
            point.handleOut = d * (Vector3::Distance(pn, p) / 3.0f);
        } else if (next >= 0) {
            point.handleOut = (points[static_cast<std::size_t>(next)]->position - p) / 3.0f;
            point.handleIn = -point.handleOut;
        } else if (prev >= 0) {
            point.handleIn = (points[static_cast<std::size_t>(prev)]->position - p) / 3.0f;
            point.handleOut = -point.handleIn;
        } else {
            point.handleIn = Vector3::zero;
            point.handleOut = Vector3::zero;
        }
    }
}

// The segment from point index to the next, in local space. Missing neighbours at the ends of
// an open spline are the end points themselves. A segment between two coincident points is a
// single point (no loop) for every mode whose shape there does not come from handles or
// neighbours alone.
CubicBezier Spline::BuildSegment(int index) const {
    const int n = PointCount();
    auto at = [&](int k) -> const SplinePoint& {
        if (closed)
            k = (k % n + n) % n;
        else
            k = std::clamp(k, 0, n - 1);
        return *points[static_cast<std::size_t>(k)];
    };
    const SplinePoint& a = at(index);
    const SplinePoint& b = at(index + 1);
    const Vector3 p1 = a.position;
    const Vector3 p2 = b.position;
    switch (interpolation) {
        case SplineInterpolation::Linear:
            return CubicBezier::Line(p1, p2);
        case SplineInterpolation::CatmullRom: {
            if (p1 == p2)
                return Degenerate(p1);
            const Vector3 p0 = at(index - 1).position;
            const Vector3 p3 = at(index + 2).position;
            const Vector3 m1 = (p2 - p0) * 0.5f;
            const Vector3 m2 = (p3 - p1) * 0.5f;
            return {p1, p1 + m1 / 3.0f, p2 - m2 / 3.0f, p2, false};
        }
        case SplineInterpolation::TCB: {
            if (p1 == p2)
                return Degenerate(p1);
            const Vector3 p0 = at(index - 1).position;
            const Vector3 p3 = at(index + 2).position;
            // Outgoing tangent at the start from the start values, incoming at the end from
            // the end values, both of the point that starts the segment.
            const float ts = tension + a.startTension;
            const float cs = continuity + a.startContinuity;
            const float bs = bias + a.startBias;
            const float te = tension + a.endTension;
            const float ce = continuity + a.endContinuity;
            const float be = bias + a.endBias;
            const Vector3 out = (p1 - p0) * ((1.0f - ts) * (1.0f + bs) * (1.0f - cs) * 0.5f) +
                                (p2 - p1) * ((1.0f - ts) * (1.0f - bs) * (1.0f + cs) * 0.5f);
            const Vector3 in = (p2 - p1) * ((1.0f - te) * (1.0f + be) * (1.0f + ce) * 0.5f) +
                               (p3 - p2) * ((1.0f - te) * (1.0f - be) * (1.0f - ce) * 0.5f);
            return {p1, p1 + out / 3.0f, p2 - in / 3.0f, p2, false};
        }
        case SplineInterpolation::Bezier:
            return {p1, p1 + a.handleOut, p2 + b.handleIn, p2, false};
        case SplineInterpolation::BSpline: {
            const Vector3 p0 = at(index - 1).position;
            const Vector3 p3 = at(index + 2).position;
            return {(p0 + p1 * 4.0f + p2) / 6.0f, (p1 * 2.0f + p2) / 3.0f, (p1 + p2 * 2.0f) / 3.0f,
                    (p1 + p2 * 4.0f + p3) / 6.0f, false};
        }
    }
    return Degenerate(p1);
}

float Spline::PointTFValue(int index) const {
    const int n = SegmentCount();
    return n > 0 ? static_cast<float>(index) / static_cast<float>(n) : 0.0f;
}

void Spline::Refresh() {
    ++revision;
    const int n = PointCount();
    ComputeAutoHandles();
    cachedClosed = closed;
    cachedSamples = samplesPerSegment;
    const bool identity = localToWorld == Matrix4x4::identity;
    auto toWorld = [&](const Vector3& v) {
        return identity ? v : localToWorld.MultiplyPoint3x4(v);
    };

    const int segmentCount = n < 2 ? 0 : (closed ? n : n - 1);
    segments.clear();
    segments.reserve(static_cast<std::size_t>(segmentCount));
    for (int i = 0; i < segmentCount; ++i) {
        CubicBezier local = BuildSegment(i);
        // A segment that is a single point stays exactly there (zero length).
        if (local.p0 == local.p1 && local.p0 == local.p2 && local.p0 == local.p3)
            local.linear = true;
        segments.push_back({toWorld(local.p0), toWorld(local.p1), toWorld(local.p2),
                            toWorld(local.p3), local.linear});
    }

    cachedPoints.assign(static_cast<std::size_t>(n), CachedPoint{});
    for (int i = 0; i < n; ++i) {
        const SplinePoint& point = *points[static_cast<std::size_t>(i)];
        CachedPoint& c = cachedPoints[static_cast<std::size_t>(i)];
        c.localPosition = point.position;
        c.position = toWorld(point.position);
        c.handleIn = point.handleIn;
        c.handleOut = point.handleOut;
        c.handleInPosition = toWorld(point.position + point.handleIn);
        c.handleOutPosition = toWorld(point.position + point.handleOut);
    }
    BuildSamples();
    pointsMin = n > 0 ? cachedPoints[0].position : Vector3::zero;
    pointsMax = pointsMin;
    for (int i = 0; i < n; ++i) {
        CachedPoint& c = cachedPoints[static_cast<std::size_t>(i)];
        pointsMin = Vector3::Min(pointsMin, c.position);
        pointsMax = Vector3::Max(pointsMax, c.position);
        const int sample = std::min(i, segmentCount) * cachedSamples;
        c.tf = segmentCount > 0 ? PointTFValue(std::min(i, segmentCount)) : 0.0f;
        c.distance = segmentCount > 0 ? sampleDistances[static_cast<std::size_t>(sample)] : 0.0f;
    }
}

void Spline::BuildSamples() {
    const int segmentCount = SegmentCount();
    const int s = cachedSamples;
    const std::size_t chords = static_cast<std::size_t>(segmentCount) * static_cast<std::size_t>(s);
    samples.clear();
    sampleDistances.clear();
    directionChord.clear();
    chordPads.clear();
    chordTree.Clear();
    length = 0.0f;
    if (segmentCount == 0)
        return;

    samples.reserve(chords + 1);
    for (int seg = 0; seg < segmentCount; ++seg) {
        for (int k = 0; k < s; ++k)
            samples.push_back(segments[static_cast<std::size_t>(seg)].Evaluate(
                static_cast<float>(k) / static_cast<float>(s)));
    }
    samples.push_back(segments.back().p3);

    sampleDistances.resize(chords + 1);
    directionChord.resize(chords);
    double total = 0.0;
    sampleDistances[0] = 0.0f;
    int lastWithLength = -1;
    for (std::size_t j = 0; j < chords; ++j) {
        total += std::sqrt(DistanceSq(samples[j], samples[j + 1]));
        sampleDistances[j + 1] = static_cast<float>(total);
        if (sampleDistances[j + 1] > sampleDistances[j])
            lastWithLength = static_cast<int>(j);
        directionChord[j] = lastWithLength;
    }
    // Chords before the first one with length take that one's direction.
    const auto first =
        std::find_if(directionChord.begin(), directionChord.end(), [](int c) { return c >= 0; });
    if (first != directionChord.end()) {
        const int firstChord = *first;
        for (auto it = directionChord.begin(); it != first; ++it)
            *it = firstChord;
    }
    length = sampleDistances.back();

    BuildPads();
    chordTree.Build(samples, chordPads);
}

// ---- Parameters ----

void Spline::Split(double parameter, int& segment, float& u) const {
    const int n = SegmentCount();
    parameter = std::clamp(parameter, 0.0, static_cast<double>(n));
    segment = std::min(static_cast<int>(std::floor(parameter)), n - 1);
    u = std::clamp(static_cast<float>(parameter - segment), 0.0f, 1.0f);
}

double Spline::TFToParameter(float tf) const {
    const int n = SegmentCount();
    if (n == 0 || !(tf > 0.0f))
        return 0.0;
    if (tf >= 1.0f)
        return n;
    const double parameter = static_cast<double>(tf) * n;
    // A control point's own TF lands exactly on it.
    const double nearest = std::nearbyint(parameter);
    if (PointTFValue(static_cast<int>(nearest)) == tf)
        return nearest;
    return parameter;
}

double Spline::ParameterToDistance(double parameter) const {
    const int n = SegmentCount();
    if (n == 0 || !(parameter > 0.0))
        return 0.0;
    const double x = std::min(parameter, static_cast<double>(n)) * cachedSamples;
    const std::size_t chords = sampleDistances.size() - 1;
    const double floorX = std::floor(x);
    if (floorX >= static_cast<double>(chords))
        return sampleDistances[chords];
    const std::size_t j = static_cast<std::size_t>(floorX);
    const double a = sampleDistances[j];
    const double b = sampleDistances[j + 1];
    return a + (b - a) * (x - floorX);
}

double Spline::DistanceToParameter(double distance) const {
    const int n = SegmentCount();
    if (n == 0 || !(distance > 0.0))
        return 0.0;
    if (distance >= sampleDistances.back())
        return n;
    // The last sample at or below the distance: over a run of zero-length chords this is the
    // run's end, so positions move on past duplicate points.
    const auto it = std::upper_bound(sampleDistances.begin(), sampleDistances.end(),
                                     static_cast<float>(distance),
                                     [](float d, float sample) { return d < sample; });
    const std::size_t chords = sampleDistances.size() - 1;
    std::size_t j = static_cast<std::size_t>(it - sampleDistances.begin());
    j = std::min(j == 0 ? 0 : j - 1, chords - 1);
    const double a = sampleDistances[j];
    const double b = sampleDistances[j + 1];
    const double frac = b > a ? std::clamp((distance - a) / (b - a), 0.0, 1.0) : 0.0;
    return (static_cast<double>(j) + frac) / cachedSamples;
}

float Spline::TFToDistance(float tf) const {
    return static_cast<float>(ParameterToDistance(TFToParameter(tf)));
}

float Spline::DistanceToTF(float distance) const {
    const int n = SegmentCount();
    if (n == 0)
        return 0.0f;
    const double parameter = DistanceToParameter(distance);
    if (parameter == std::floor(parameter))
        return PointTFValue(static_cast<int>(parameter));
    return std::clamp(static_cast<float>(parameter / n), 0.0f, 1.0f);
}

// ---- Poses ----

Vector3 Spline::Evaluate(int segment, float u) const {
    return segments[static_cast<std::size_t>(segment)].Evaluate(u);
}

Vector3 Spline::PositionAtParameter(double parameter) const {
    if (cachedPoints.empty())
        return Vector3::zero;
    if (SegmentCount() == 0)
        return cachedPoints[0].position;
    int segment = 0;
    float u = 0.0f;
    Split(parameter, segment, u);
    return Evaluate(segment, u);
}

Vector3 Spline::TangentAtParameter(double parameter) const {
    if (SegmentCount() == 0)
        return Vector3::forward;
    int segment = 0;
    float u = 0.0f;
    Split(parameter, segment, u);
    const Vector3 d = segments[static_cast<std::size_t>(segment)].Derivative(u);
    const double sq = static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
                      static_cast<double>(d.z) * d.z;
    if (sq > 1e-12)
        return Direction(Vector3::zero, d);
    // No direction here (coincident points or a zero handle): the nearest chord with length
    // at or before this place, else the first one after it.
    const std::size_t chords = directionChord.size();
    const double x =
        std::clamp(parameter, 0.0, static_cast<double>(SegmentCount())) * cachedSamples;
    const std::size_t j = std::min(static_cast<std::size_t>(x), chords - 1);
    const int chord = directionChord[j];
    if (chord < 0)
        return Vector3::forward;
    return Direction(samples[static_cast<std::size_t>(chord)],
                     samples[static_cast<std::size_t>(chord) + 1]);
}

Vector3 Spline::PositionAtTF(float tf) const {
    return PositionAtParameter(TFToParameter(tf));
}

Vector3 Spline::TangentAtTF(float tf) const {
    return TangentAtParameter(TFToParameter(tf));
}

Quaternion Spline::RotationAtTF(float tf) const {
    return Quaternion::LookRotation(TangentAtTF(tf), Vector3::up);
}

Vector3 Spline::PositionAtDistance(float distance) const {
    return PositionAtParameter(DistanceToParameter(distance));
}

Vector3 Spline::TangentAtDistance(float distance) const {
    return TangentAtParameter(DistanceToParameter(distance));
}

Quaternion Spline::RotationAtDistance(float distance) const {
    return Quaternion::LookRotation(TangentAtDistance(distance), Vector3::up);
}

// ---- Nearest point ----

double Spline::ChordDistanceSq(const Vector3& p, int chord, double& t) const {
    const Vector3& a = samples[static_cast<std::size_t>(chord)];
    const Vector3& b = samples[static_cast<std::size_t>(chord) + 1];
    const double abx = static_cast<double>(b.x) - a.x;
    const double aby = static_cast<double>(b.y) - a.y;
    const double abz = static_cast<double>(b.z) - a.z;
    const double apx = static_cast<double>(p.x) - a.x;
    const double apy = static_cast<double>(p.y) - a.y;
    const double apz = static_cast<double>(p.z) - a.z;
    const double len = abx * abx + aby * aby + abz * abz;
    t = len > 0.0 ? std::clamp((apx * abx + apy * aby + apz * abz) / len, 0.0, 1.0) : 0.0;
    const double dx = apx - abx * t;
    const double dy = apy - aby * t;
    const double dz = apz - abz * t;
    return dx * dx + dy * dy + dz * dz;
}

// How far each chord's piece of curve may lie from the chord. The curve here is the one the
// refinement measures, evaluated in double precision. Between two of its points a cubic
// strays from the straight line through them by at most du^2 / 8 times its largest second
// derivative there, which, being linear in u, is largest at one of the two ends. The chord's
// ends, the samples, were evaluated in single precision and may sit a rounding away from the
// curve: the larger of the two roundings counts too, so a sample is never farther than its
// chord's pad from a point of the curve.
void Spline::BuildPads() {
    const int s = cachedSamples;
    const double du = 1.0 / s;
    chordPads.resize(samples.size() - 1);
    for (std::size_t seg = 0; seg < segments.size(); ++seg) {
        const CubicBezier& bezier = segments[seg];
        const double p[4][3] = {{bezier.p0.x, bezier.p0.y, bezier.p0.z},
                                {bezier.p1.x, bezier.p1.y, bezier.p1.z},
                                {bezier.p2.x, bezier.p2.y, bezier.p2.z},
                                {bezier.p3.x, bezier.p3.y, bezier.p3.z}};
        double magnitude = 1.0;
        for (const auto& c : p)
            magnitude = std::max({magnitude, std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
        // Rounding of the double-precision arithmetic here and in the refinement.
        const double rounding = 64.0 * std::numeric_limits<double>::epsilon() * magnitude;
        // The curve's point at u and its second derivative's length there.
        auto at = [&](double u, double* out) {
            const double v = 1.0 - u;
            const double w[4] = {bezier.linear ? v : v * v * v, bezier.linear ? 0.0 : 3 * v * v * u,
                                 bezier.linear ? 0.0 : 3 * v * u * u,
                                 bezier.linear ? u : u * u * u};
            for (int axis = 0; axis < 3; ++axis)
                out[axis] =
                    p[0][axis] * w[0] + p[1][axis] * w[1] + p[2][axis] * w[2] + p[3][axis] * w[3];
        };
        auto bend = [&](double u) {
            if (bezier.linear)
                return 0.0;
            double sq = 0.0;
            for (int axis = 0; axis < 3; ++axis) {
                const double d0 = p[2][axis] - 2.0 * p[1][axis] + p[0][axis];
                const double d1 = p[3][axis] - 2.0 * p[2][axis] + p[1][axis];
                const double d = 6.0 * ((1.0 - u) * d0 + u * d1);
                sq += d * d;
            }
            return std::sqrt(sq);
        };
        auto offset = [&](int k) {
            double c[3];
            at(static_cast<double>(k) / s, c);
            const Vector3& sample =
                samples[seg * static_cast<std::size_t>(s) + static_cast<std::size_t>(k)];
            const double dx = c[0] - sample.x, dy = c[1] - sample.y, dz = c[2] - sample.z;
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        double offsetBefore = offset(0);
        double bendBefore = bend(0.0);
        for (int k = 0; k < s; ++k) {
            const double offsetAfter = offset(k + 1);
            const double bendAfter = bend(static_cast<double>(k + 1) / s);
            const double pad = du * du / 8.0 * std::max(bendBefore, bendAfter) +
                               std::max(offsetBefore, offsetAfter) + rounding;
            chordPads[seg * static_cast<std::size_t>(s) + static_cast<std::size_t>(k)] =
                std::nextafter(static_cast<float>(pad), std::numeric_limits<float>::infinity());
            offsetBefore = offsetAfter;
            bendBefore = bendAfter;
        }
    }
}

// The nearest point of one chord's piece of curve, never worse than the chord's own nearest
// point or the piece's ends. Each piece answers for itself alone, so a search
// that skips a piece its bound rules out cannot change the result.
Spline::NearestSearch Spline::RefineChord(const Vector3& p, int chord) const {
    const int segmentCount = SegmentCount();
    const double s = cachedSamples;
    const double maxParameter = segmentCount;
    // The chord's segment in power form around the query point, in double precision:
    // B(u) - p = ((a u + b) u + c) u + d per axis.
    const int segment = std::min(chord / cachedSamples, segmentCount - 1);
    const CubicBezier& bezier = segments[static_cast<std::size_t>(segment)];
    double a[3], b[3], c[3], d[3];
    for (int axis = 0; axis < 3; ++axis) {
        auto at = [axis](const Vector3& v) {
            return static_cast<double>(axis == 0 ? v.x : (axis == 1 ? v.y : v.z));
        };
        const double p0 = at(bezier.p0), p1 = at(bezier.p1), p2 = at(bezier.p2), p3 = at(bezier.p3);
        if (bezier.linear) {
            a[axis] = 0.0;
            b[axis] = 0.0;
            c[axis] = p3 - p0;
        } else {
            a[axis] = p3 - 3.0 * p2 + 3.0 * p1 - p0;
            b[axis] = 3.0 * (p2 - 2.0 * p1 + p0);
            c[axis] = 3.0 * (p1 - p0);
        }
        d[axis] = p0 - at(p);
    }
    const double base = segment;
    auto cost = [&](double parameter) {
        const double u = std::clamp(parameter - base, 0.0, 1.0);
        double sum = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double e = ((a[axis] * u + b[axis]) * u + c[axis]) * u + d[axis];
            sum += e * e;
        }
        return sum;
    };
    double t = 0.0;
    ChordDistanceSq(p, chord, t);
    const double coarse = (chord + t) / s;
    const double lo = chord / s;
    const double hi = std::min(maxParameter, (chord + 1.0) / s);

    // Newton steps on the derivative of the squared distance from the chord's nearest point,
    // kept inside the piece; where the distance is not convex, golden-section steps instead.
    NearestSearch found{cost(coarse), coarse};
    auto consider = [&](double parameter) {
        const double value = cost(parameter);
        if (value < found.cost)
            found = {value, parameter};
    };
    consider(lo);
    consider(hi);
    double x = coarse;
    bool convex = true;
    for (int i = 0; i < NewtonIterations; ++i) {
        const double u = std::clamp(x - base, 0.0, 1.0);
        double slope = 0.0;
        double curvature = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double e = ((a[axis] * u + b[axis]) * u + c[axis]) * u + d[axis];
            const double e1 = (3.0 * a[axis] * u + 2.0 * b[axis]) * u + c[axis];
            const double e2 = 6.0 * a[axis] * u + 2.0 * b[axis];
            slope += e * e1;
            curvature += e1 * e1 + e * e2;
        }
        if (!(curvature > 0.0)) {
            convex = false;
            break;
        }
        const double next = std::clamp(x - slope / curvature, lo, hi);
        if (next == x)
            break;
        x = next;
    }
    if (convex) {
        consider(x);
        return found;
    }
    constexpr double ratio = 0.6180339887498949;
    double glo = lo;
    double ghi = hi;
    double x1 = ghi - (ghi - glo) * ratio;
    double x2 = glo + (ghi - glo) * ratio;
    double f1 = cost(x1);
    double f2 = cost(x2);
    for (int i = 0; i < RefineIterations; ++i) {
        if (f1 <= f2) {
            ghi = x2;
            x2 = x1;
            f2 = f1;
            x1 = ghi - (ghi - glo) * ratio;
            f1 = cost(x1);
        } else {
            glo = x1;
            x1 = x2;
            f1 = f2;
            x2 = glo + (ghi - glo) * ratio;
            f2 = cost(x2);
        }
    }
    consider(f1 <= f2 ? x1 : x2);
    return found;
}

Spline::Nearest Spline::FindNearest(const Vector3& worldPoint) const {
    if (SegmentCount() == 0)
        return FindNearestFrom(worldPoint, -1);
    const int leaf = chordTree.NearestLeafGuess(worldPoint);
    // The nearest chord of the guessed leaf seeds the search.
    int seed = chordTree.LeafFirst(leaf);
    double seedSq = std::numeric_limits<double>::infinity();
    for (int j = chordTree.LeafFirst(leaf); j < chordTree.LeafEnd(leaf); ++j) {
        double t = 0.0;
        const double sq = ChordDistanceSq(worldPoint, j, t);
        if (sq < seedSq) {
            seedSq = sq;
            seed = j;
        }
    }
    return FindNearestFrom(worldPoint, seed);
}

Spline::Nearest Spline::FindNearest(const Vector3& worldPoint, float hintTF) const {
    if (SegmentCount() == 0 || !std::isfinite(hintTF))
        return FindNearest(worldPoint);
    const int chords = static_cast<int>(chordPads.size());
    const double x = TFToParameter(std::clamp(hintTF, 0.0f, 1.0f)) * cachedSamples;
    return FindNearestFrom(worldPoint, std::clamp(static_cast<int>(x), 0, chords - 1));
}

Spline::Nearest Spline::FindNearestFrom(const Vector3& worldPoint, int seedChord) const {
    Nearest result;
    if (cachedPoints.empty()) {
        result.separation = worldPoint.Magnitude();
        return result;
    }
    const int segmentCount = SegmentCount();
    if (segmentCount == 0 || !std::isfinite(worldPoint.x) || !std::isfinite(worldPoint.y) ||
        !std::isfinite(worldPoint.z)) {
        // No curve to search, or no place to search from: the spline's start answers.
        result.position = cachedPoints[0].position;
        result.separation = Vector3::Distance(worldPoint, result.position);
        return result;
    }

    // Gather every chord whose piece of curve could come nearer than a point of the curve
    // already seen (the chords' sample points, starting with the seed's), then refine them
    // nearest bound first until the bound of the next exceeds the best refined point. The
    // nearest wins, ties to the earlier parameter, so the answer does not depend on the seed.
    // A hair of slack so that rounding never drops a chord as near as the best.
    auto slack = [](double sq) { return sq * (1.0 + 1e-9) + 1e-18; };
    auto sampleBoundSq = [&](int chord) {
        const double nearSq =
            std::min(DistanceSq(worldPoint, samples[static_cast<std::size_t>(chord)]),
                     DistanceSq(worldPoint, samples[static_cast<std::size_t>(chord) + 1]));
        const double bound = std::sqrt(nearSq) + chordPads[static_cast<std::size_t>(chord)];
        return slack(bound * bound);
    };
    double boundSq = sampleBoundSq(seedChord);
    struct Candidate {
        double reachSq;
        int chord;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(16);
    chordTree.Visit(worldPoint, boundSq, [&](int first, int end) {
        for (int j = first; j < end; ++j) {
            double t = 0.0;
            const double chordSq = ChordDistanceSq(worldPoint, j, t);
            const double reach =
                std::max(0.0, std::sqrt(chordSq) - chordPads[static_cast<std::size_t>(j)]);
            if (reach * reach > boundSq)
                continue;
            candidates.push_back({reach * reach, j});
            boundSq = std::min(boundSq, sampleBoundSq(j));
        }
    });
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.reachSq < b.reachSq || (a.reachSq == b.reachSq && a.chord < b.chord);
    });
    NearestSearch best{std::numeric_limits<double>::infinity(), 0.0};
    for (const Candidate& c : candidates) {
        if (c.reachSq > slack(best.cost))
            break;
        const NearestSearch found = RefineChord(worldPoint, c.chord);
        if (found.cost < best.cost || (found.cost == best.cost && found.parameter < best.parameter))
            best = found;
    }

    const double maxParameter = segmentCount;
    result.tf = std::clamp(static_cast<float>(best.parameter / maxParameter), 0.0f, 1.0f);
    result.distance = static_cast<float>(ParameterToDistance(best.parameter));
    result.position = PositionAtParameter(best.parameter);
    result.separation = static_cast<float>(std::sqrt(best.cost));
    return result;
}

// ---- Control point data ----

bool Spline::IsSegmentStart(int pointIndex) const {
    return pointIndex >= 0 && pointIndex < RefreshedPointCount() && pointIndex < SegmentCount();
}

int Spline::ControlPointIndexAtTF(float tf) const {
    if (cachedPoints.empty())
        return -1;
    const int n = SegmentCount();
    if (n == 0)
        return 0;
    const double parameter = TFToParameter(tf);
    return std::min(static_cast<int>(std::floor(parameter)), n - 1);
}

int Spline::ControlPointIndexAtDistance(float distance) const {
    if (cachedPoints.empty())
        return -1;
    const int n = SegmentCount();
    if (n == 0)
        return 0;
    // The last segment start whose distance is at or below the given one.
    int lo = 0;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (cachedPoints[static_cast<std::size_t>(mid)].distance <= distance)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

const Spline::CachedPoint& Spline::Cached(int index) const {
    if (index < 0 || index >= RefreshedPointCount())
        throw std::out_of_range("spline point index " + std::to_string(index) +
                                " out of range of the refreshed spline");
    return cachedPoints[static_cast<std::size_t>(index)];
}

float Spline::ControlPointTF(int index) const {
    return Cached(index).tf;
}

float Spline::ControlPointDistance(int index) const {
    return Cached(index).distance;
}

Vector3 Spline::ControlPointPosition(int index) const {
    return Cached(index).position;
}

Vector3 Spline::ControlPointLocalPosition(int index) const {
    return Cached(index).localPosition;
}

Vector3 Spline::HandleIn(int index) const {
    return Cached(index).handleIn;
}

Vector3 Spline::HandleOut(int index) const {
    return Cached(index).handleOut;
}

Vector3 Spline::HandleInPosition(int index) const {
    return Cached(index).handleInPosition;
}

Vector3 Spline::HandleOutPosition(int index) const {
    return Cached(index).handleOutPosition;
}

int Spline::PreviousIndex(int index) const {
    Cached(index);
    const int n = RefreshedPointCount();
    if (cachedClosed)
        return n < 2 ? -1 : (index + n - 1) % n;
    return index > 0 ? index - 1 : -1;
}

int Spline::NextIndex(int index) const {
    Cached(index);
    const int n = RefreshedPointCount();
    if (cachedClosed)
        return n < 2 ? -1 : (index + 1) % n;
    return index + 1 < n ? index + 1 : -1;
}

}  // namespace Engine
