/*
 * Resolves the ids held by the free ride records into store objects at each call, keeping no
 * pointers to them.
 */
#include "Scripts/Content/Multiplayer/FreeRideMeta.h"

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Core/Vendor.h"

namespace Kelm {

Kelm::Country Population::Country() const {
    const Vendor* store = Vendor::Instance();
    return store != nullptr ? store->GetCountry(country) : Kelm::Country{};
}

std::shared_ptr<Kelm::Map> FreeRideMeta::Map(const Vendor& store) const {
    return store.maps.Get(mapId);
}

std::shared_ptr<Kelm::Route> FreeRideMeta::Route(const Vendor& store) const {
    const auto map = Map(store);
    if (routeId.empty() || !map) {
        return nullptr;
    }
    // Routes are keyed by route id and scene id together: route "r1" on scene "s1" is found under
    // "r1#s1".
    return store.routes.Get(routeId + "#" + map->sceneId);
}

void FreeRideMeta::SetRoute(const Kelm::Route& route) {
    routeId = route.id;
}

}  // namespace Kelm
