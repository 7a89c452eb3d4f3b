/*
 * Gives a road's centre line in world space, converted from its local points on each call, and
 * finds its surface piece.
 */
#include "engine/Roads/Road.h"

#include "engine/Core/GameObject.h"
#include "engine/Roads/RoadPiece.h"

namespace Engine {

void Road::Reflect(TypeBuilder<Road>& t) {
    t.Field("centerLine", &Road::centerLine);
}

std::vector<Vector3> Road::CenterLinePoints() const {
    std::vector<Vector3> world;
    world.reserve(centerLine.size());
    for (const Vector3& local : centerLine)
        world.push_back(transform->TransformPoint(local));
    return world;
}

// Passing true lets a piece on an inactive object be found as well.
Handle<RoadPiece> Road::Piece() const {
    return GetComponentInChildren<RoadPiece>(true);
}

TAVRIN_REGISTER_COMPONENT(Road);

}  // namespace Engine
