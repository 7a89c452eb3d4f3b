/*
 * Searches the tree below the network's object afresh on each call and keeps no list; roads on
 * inactive objects are included, unlike crossings.
 */
#include "engine/Roads/RoadNetwork.h"

#include "engine/Core/GameObject.h"
#include "engine/Roads/Road.h"
#include "engine/Roads/RoadCrossing.h"

namespace Engine {

std::vector<Handle<Road>> RoadNetwork::Roads() const {
    return GetComponentsInChildren<Road>(true);
}

std::vector<Handle<RoadCrossing>> RoadNetwork::Crossings() const {
    return GetComponentsInChildren<RoadCrossing>(false);
}

TAVRIN_REGISTER_COMPONENT(RoadNetwork);

}  // namespace Engine
