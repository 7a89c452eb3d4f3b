/*
 * Builds a road mesh from the object's spline once, at Start, and hands it to a MeshRenderer.
 * Later changes to width, colour or spline are not picked up here.
 */
#include "engine/Render/RoadRibbonMesh.h"

#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Core/Transform.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/MeshRenderer.h"
#include "engine/Spline/SplineComponent.h"

namespace Engine {

void RoadRibbonMesh::Reflect(TypeBuilder<RoadRibbonMesh>& t) {
    t.Field("width", &RoadRibbonMesh::width).Field("color", &RoadRibbonMesh::color);
}

void RoadRibbonMesh::Start() {
    auto spline = GetComponent<SplineComponent>();
    // The finite test is needed because NaN and infinity both get past `width <= 0.0f`.
    if (!spline || !std::isfinite(width) || width <= 0.0f) {
        Log::Warning("{}: no spline or no width for a road ribbon", gameObject->name);
        return;
    }
    auto mesh = BuiltinMeshes::RoadRibbon(spline->GetSpline(), width);
    // The ribbon follows the spline in world space; the renderer draws in its object's space.
    for (Vector3& vertex : mesh->vertices)
        vertex = transform->InverseTransformPoint(vertex);
    // Normals and bounds derive from the vertices, so they are recalculated after the move into
    // the object's space.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    MeshRenderer::Show(*gameObject, std::move(mesh), color, "Road");
}

TAVRIN_REGISTER_COMPONENT(RoadRibbonMesh);

}  // namespace Engine
