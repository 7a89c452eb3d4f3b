#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"

namespace Engine {

// The built road surface of a road: how wide it is, in world units.
class RoadPiece : public Component {
    TAVRIN_COMPONENT(RoadPiece, Component)
public:
    static void Reflect(TypeBuilder<RoadPiece>& t);
    float width = 6.0f;
};

}  // namespace Engine
