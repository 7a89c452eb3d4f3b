/*
 * Samples the height of a route spline at even steps and turns the samples into a strip of
 * coloured triangles, three vertices to a sample. SetSpline and DestroySpline change the held
 * spline and mark the mesh dirty; LateUpdate then calls Rebuild, as it does when the rectangle's
 * size differs from the last build. Rebuild also stores the lowest height and the range that
 * GetGraphYAt scales by, so a new spline must be built before markers are placed on it.
 */
#include "Scripts/UI/ElevationProfileGraph.h"

#include <algorithm>
#include <cmath>

#include "engine/Curves/CurveCodecs.h"
#include "engine/UI/RectTransform.h"

using Engine::Vector2;
using Engine::Vector3;

void ElevationProfileGraph::Reflect(Engine::TypeBuilder<ElevationProfileGraph>& t) {
    t.Field("bottomPadding", &ElevationProfileGraph::bottomPadding)
        .Field("isReverse", &ElevationProfileGraph::isReverse)
        .Field("resolution", &ElevationProfileGraph::resolution)
        .Field("minimumElevation", &ElevationProfileGraph::minimumElevation)
        .Field("baseElevation", &ElevationProfileGraph::baseElevation)
        .Field("gradient", &ElevationProfileGraph::gradient)
        .Field("rectWidthMode", &ElevationProfileGraph::rectWidthMode);
}

float ElevationProfileGraph::Width() const {
    const Engine::RectTransform* rt = GetRectTransform();
    if (rt == nullptr)
        return 0.0f;
    return rectWidthMode ? rt->Width() : rt->sizeDelta.x;
}

float ElevationProfileGraph::WidthScale() const {
    return resolution > 0.0f ? Width() / resolution : 0.0f;
}

// The height left for the profile above the base band: a rectangle 500 high with a base of 300
// leaves 200.
float ElevationProfileGraph::ElevationScale() const {
    const Engine::RectTransform* rt = GetRectTransform();
    return (rt != nullptr ? rt->sizeDelta.y : 0.0f) - baseElevation;
}

void ElevationProfileGraph::SetSpline(Engine::Handle<GameSpline> newSpline, bool destroyExisting,
                                      bool reverse) {
    // The old spline goes before the new one is stored, so newSpline must not be the one already
    // held when destroyExisting is set. When it is not set, the old object lives on and is no
    // longer owned here.
    if (destroyExisting)
        DestroySpline();
    spline = std::move(newSpline);
    isReverse = reverse;
    SetVerticesDirty();
}

void ElevationProfileGraph::DestroySpline() {
    // The handle is let go at once, so the object is destroyed once however often this runs,
    // and not at all when its owner destroyed it already.
    GameSpline* shown = spline.Get();
    spline = {};
    SetVerticesDirty();
    if (shown != nullptr && !shown->gameObject->IsDestroyed())
        Engine::Runtime::Current().Destroy(*shown->gameObject);
}

void ElevationProfileGraph::OnDestroy() {
    DestroySpline();
}

float ElevationProfileGraph::SampleHeight(int i, int n) const {
    // One sample stands at the start; a spline that cannot be sampled counts as height 0.
    float t = n > 1 ? static_cast<float>(i) / (resolution - 1.0f) : 0.0f;
    if (!std::isfinite(t))
        t = 0.0f;
    if (isReverse)
        t = 1.0f - t;
    const GameSpline* s = spline.Get();
    if (s == nullptr || s->GetSpline().RefreshedPointCount() == 0)
        return 0.0f;
    const Vector3 world = s->GetSpline().PositionAtTF(t);
    // Heights are taken in the spline object's local space, so where that object stands in the
    // world does not shift the profile.
    const float h = s->transform->InverseTransformPoint(world).y;
    return std::isfinite(h) ? h : 0.0f;
}

void ElevationProfileGraph::Rebuild() {
    dirty = false;
    const Engine::RectTransform* rt = GetRectTransform();
    // Stored before the early return below, so a graph without a spline does not rebuild in every
    // frame.
    builtSize = rt != nullptr ? Vector2(rt->Width(), rt->sizeDelta.y) : Vector2::zero;
    vertices.clear();
    triangles.clear();
    if (!spline)
        return;
    // NaN or infinity counts as zero samples, because converting it to int is undefined.
    const int n = std::clamp(static_cast<int>(std::isfinite(resolution) ? resolution : 0.0f), 0,
                             MaximumResolution);
    float highest = -Engine::Mathf::Infinity, lowest = Engine::Mathf::Infinity;
    for (int i = 0; i < n; ++i) {
        const float h = SampleHeight(i, n);
        highest = std::max(highest, h);
        lowest = std::min(lowest, h);
    }
    // Without samples the infinities would remain and reach GetGraphYAt through the stored values.
    if (n == 0)
        highest = lowest = 0.0f;
    lowestElevation = lowest;
    // The floor keeps small bumps small: heights from 100 to 105 with a minimum of 20 fill only a
    // quarter of the profile's height.
    elevationRange = std::max(minimumElevation, highest - lowest);

    const float scale = ElevationScale();
    const float base = baseElevation + bottomPadding;
    const float step = resolution > 0.0f ? Width() / resolution : 0.0f;
    float x = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float h = SampleHeight(i, n);
        // A flat profile (no range at all) lies on the base line.
        const float relative =
            elevationRange > 0.0f ? (h - lowestElevation) / elevationRange : 0.0f;
        for (const Vector2& p :
             {Vector2(x, 0.0f), Vector2(x, base), Vector2(x, scale * relative + base)}) {
            // The two lower vertices lie at or below the base, so with a positive scale they take
            // the gradient's first colour; the profile vertex moves along the gradient with its
            // height.
            const float g = scale != 0.0f ? Engine::Mathf::Clamp01((p.y - base) / scale) : 0.0f;
            vertices.push_back({p, gradient.Evaluate(g)});
        }
        x += step;
    }
    const int count = static_cast<int>(vertices.size());
    // Neighbouring samples are joined by four triangles, two for the base band and two for the
    // profile. Nine vertices give k = 0 and 3; a single sample gives no triangle.
    for (int k = 0; k < count - 3; k += 3) {
        triangles.insert(triangles.end(), {k, k + 1, k + 3, k + 1, k + 4, k + 3, k + 1, k + 2,
                                           k + 4, k + 2, k + 5, k + 4});
    }
}

// Places a height on the scale of the last build. The result is not clamped: a peak lying between
// two samples can come out above the highest drawn vertex.
float ElevationProfileGraph::GetGraphYAt(float normalizedT) const {
    const GameSpline* s = spline.Get();
    float h = 0.0f;
    if (s != nullptr && s->GetSpline().RefreshedPointCount() > 0) {
        const float t = isReverse ? 1.0f - normalizedT : normalizedT;
        h = s->transform->InverseTransformPoint(s->GetSpline().PositionAtTF(t)).y;
    }
    const float relative = elevationRange > 0.0f ? (h - lowestElevation) / elevationRange : 0.0f;
    return relative * ElevationScale() + baseElevation + bottomPadding;
}

void ElevationProfileGraph::LateUpdate() {
    const Engine::RectTransform* rt = GetRectTransform();
    const Vector2 size = rt != nullptr ? Vector2(rt->Width(), rt->sizeDelta.y) : Vector2::zero;
    if (dirty || size != builtSize)
        Rebuild();
}

void ElevationProfileGraph::PopulateMesh(std::vector<Engine::UIVertex>& out) const {
    // The profile stands on the rectangle's bottom left corner, where markers placed with
    // GetGraphYAt stand too, whatever the pivot: local space starts at the pivot.
    const Engine::RectTransform* rt = GetRectTransform();
    const Engine::Rect local = rt != nullptr ? rt->LocalRect() : Engine::Rect::zero;
    const Vector2 corner{local.x, local.y};
    for (int index : triangles) {
        if (index < 0 || index >= static_cast<int>(vertices.size()))
            continue;
        Engine::UIVertex v = vertices[static_cast<std::size_t>(index)];
        v.position = v.position + corner;
        out.push_back(v);
    }
}

TAVRIN_REGISTER_COMPONENT(ElevationProfileGraph);
