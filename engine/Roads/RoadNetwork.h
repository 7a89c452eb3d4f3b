#pragma once

#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"

namespace Engine {

class Road;
class RoadCrossing;

// A map's roads as data: the roads and crossings below the network's object, in tree
// order. Editing tools read it; play reads the splines made from it.
class RoadNetwork : public Component {
    TAVRIN_COMPONENT(RoadNetwork, Component)
public:
    std::vector<Handle<Road>> Roads() const;
    // Active crossings only.
    std::vector<Handle<RoadCrossing>> Crossings() const;
};

}  // namespace Engine
