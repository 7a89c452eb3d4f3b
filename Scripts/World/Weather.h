#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// The weather a ride is set up with; Random is drawn when the ride loads.
enum class Weather {
    Random = 0,
    Clear = 1,
    Rain = 2,
    Snow = 3,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::Weather> {
    static constexpr std::array<std::pair<Kelm::Weather, std::string_view>, 4> members{{
        {Kelm::Weather::Random, "Random"},
        {Kelm::Weather::Clear, "Clear"},
        {Kelm::Weather::Rain, "Rain"},
        {Kelm::Weather::Snow, "Snow"},
    }};
};
