#pragma once

#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Math/Vector3.h"

namespace Engine {

class RoadPiece;

// One road of a road network: its object's name names it, its centre line is a list of
// points in the object's local space, and its road piece (on the object or below it) gives
// the surface.
class Road : public Component {
    TAVRIN_COMPONENT(Road, Component)
public:
    static void Reflect(TypeBuilder<Road>& t);
    std::vector<Vector3> centerLine;

    // The centre line in world space, in order.
    std::vector<Vector3> CenterLinePoints() const;
    // The road piece; empty when the road has none.
    Handle<RoadPiece> Piece() const;
};

}  // namespace Engine
