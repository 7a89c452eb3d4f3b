/*
 * Orders a map's routes by their number of path points and picks the first or default one from
 * that order. Each call sorts a fresh list, leaving the table as it is.
 */
#include "Scripts/Content/Map.h"

#include <algorithm>

namespace Kelm {

std::vector<std::shared_ptr<Route>> Map::RoutesSortedByLength() const {
    std::vector<std::shared_ptr<Route>> sorted;
    for (const auto& [id, route] : routes) {
        if (route)
            sorted.push_back(route);
    }
    // Stable, so routes with equally many points keep the table's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a->vectorPath.size() < b->vectorPath.size();
    });
    return sorted;
}

std::shared_ptr<Route> Map::GetFirstRoute() const {
    std::vector<std::shared_ptr<Route>> sorted = RoutesSortedByLength();
    return sorted.empty() ? nullptr : sorted.front();
}

std::shared_ptr<Route> Map::GetDefaultRoute() const {
    for (const auto& route : RoutesSortedByLength()) {
        if (route->readOnly)
            return route;
    }
    return GetFirstRoute();
}

}  // namespace Kelm
