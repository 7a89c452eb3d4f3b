/*
 * Turns the spline on the same object into a coloured ribbon mesh and hands it to a MeshRenderer.
 * Rebuild samples the curve by distance, has a ribbon built around the samples, then colours each
 * vertex and moves it into the object's local space before the mesh is shown.
 */
#include "engine/Render/SplineLineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/Transform.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Spline/SplineComponent.h"

namespace Engine {

void SplineLineRenderer::Reflect(TypeBuilder<SplineLineRenderer>& t) {
    t.Field("widthMultiplier", &SplineLineRenderer::widthMultiplier)
        .Field("lift", &SplineLineRenderer::lift)
        .Field("startColor", &SplineLineRenderer::startColor)
        .Field("endColor", &SplineLineRenderer::endColor)
        .Field("materialName", &SplineLineRenderer::materialName);
}

void SplineLineRenderer::Rebuild() {
    auto spline = GetComponent<SplineComponent>();
    // A missing spline or unusable width returns before Show is reached, so this call replaces
    // nothing.
    if (!spline || !std::isfinite(widthMultiplier) || widthMultiplier <= 0.0f)
        return;
    const Spline& line = spline->GetSpline();
    const float length = line.Length();
    std::vector<Vector3> centre;
    if (std::isfinite(length) && length > 0.0f) {
        // About one point every two line widths, bounded whatever the length.
        const int steps =
            std::clamp(static_cast<int>(std::ceil(length / (widthMultiplier * 2.0f))), 1, 20000);
        // Both ends are sampled: a length of 10 at width 1 gives 5 steps and 6 points.
        for (int i = 0; i <= steps; ++i)
            centre.push_back(line.PositionAtDistance(length * static_cast<float>(i) / steps));
    }
    auto mesh = BuiltinMeshes::RoadRibbon(centre, widthMultiplier, lift);
    const std::size_t pairs = mesh->vertices.size() / 2;
    // Vertices count in pairs, so both of a pair share one colour: with 6 pairs, vertices 4 and 5
    // get 2 / 5 = 0.4.
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const float f =
            pairs > 1 ? static_cast<float>(i / 2) / static_cast<float>(pairs - 1) : 0.0f;
        mesh->colors.push_back(Color::Lerp(startColor, endColor, f));
        mesh->vertices[i] = transform->InverseTransformPoint(mesh->vertices[i]);
    }
    // Normals and bounds come from the final local positions, so this follows the loop.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    MeshRenderer::Show(*gameObject, std::move(mesh), Color::white, materialName);
}

TAVRIN_REGISTER_COMPONENT(SplineLineRenderer);

}  // namespace Engine
