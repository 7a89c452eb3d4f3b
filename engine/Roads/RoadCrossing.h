#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"

namespace Engine {

// A place where roads of a network cross; its position is its object's.
class RoadCrossing : public Component {
    TAVRIN_COMPONENT(RoadCrossing, Component)
};

// Marks a crossing whose roads are joined end to end by a connector piece.
class RoadConnector : public Component {
    TAVRIN_COMPONENT(RoadConnector, Component)
};

}  // namespace Engine
