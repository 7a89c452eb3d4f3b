/*
 * Gives each kind of route point a fixed number and a text in a compile-time table.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// A marked point of a route.
enum class WaypointType {
    None = 0,
    Marker = 1,
    KOM = 2,
    Sprint = 3,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::WaypointType> {
    // With the size written out, a fifth row does not compile until the 4 is raised.
    static constexpr std::array<std::pair<Kelm::WaypointType, std::string_view>, 4> members{{
        {Kelm::WaypointType::None, "None"},
        {Kelm::WaypointType::Marker, "Marker"},
        {Kelm::WaypointType::KOM, "KOM"},
        {Kelm::WaypointType::Sprint, "Sprint"},
    }};
};
