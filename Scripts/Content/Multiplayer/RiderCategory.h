#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// An online rider's category, strongest first.
enum class RiderCategory { P = 0, A = 1, B = 2, C = 3, D = 4 };

// What an online session is: stored and sent as these integers, named in the room message.
enum class OnlineSessionType { FreeRide = 0, Ride = 1, Race = 2 };

}  // namespace Kelm

template <>
struct EnumNames<Kelm::RiderCategory> {
    static constexpr std::array<std::pair<Kelm::RiderCategory, std::string_view>, 5> members{{
        {Kelm::RiderCategory::P, "P"},
        {Kelm::RiderCategory::A, "A"},
        {Kelm::RiderCategory::B, "B"},
        {Kelm::RiderCategory::C, "C"},
        {Kelm::RiderCategory::D, "D"},
    }};
};

template <>
struct EnumNames<Kelm::OnlineSessionType> {
    static constexpr std::array<std::pair<Kelm::OnlineSessionType, std::string_view>, 3> members{{
        {Kelm::OnlineSessionType::FreeRide, "FreeRide"},
        {Kelm::OnlineSessionType::Ride, "Ride"},
        {Kelm::OnlineSessionType::Race, "Race"},
    }};
};
