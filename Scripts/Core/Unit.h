#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

// Metres in one unit of world space.
inline constexpr float MetresPerWorldUnit = 1.5f;

// The units distances and speeds are shown in; Auto follows the world's unit mode.
enum class Unit {
    Metric = 0,
    Imperial = 1,
    Auto = 2,
};

template <>
struct EnumNames<Unit> {
    static constexpr std::array<std::pair<Unit, std::string_view>, 3> members{{
        {Unit::Metric, "Metric"},
        {Unit::Imperial, "Imperial"},
        {Unit::Auto, "Auto"},
    }};
};
