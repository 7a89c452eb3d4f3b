/*
 * Gives each booking reason a fixed number and a text name. The enum and the EnumNames table below
 * it list the same members and have to be changed together.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Scripts/Core/EnumNames.h"

namespace Kelm {

// What a booked amount of kredos was for.
enum class KredoTransactionReference {
    // The value a default-constructed KredoTransaction carries until a reason is set.
    None = 0,
    Sponsor = 1,
    Investor = 2,
    PrizeMoney = 3,
    RiderSalary = 4,
    StaffSalary = 5,
    Equipment = 6,
    Transferral = 7,
    TerminationFee = 8,
    StartUp = 9,
    Other = 10,
};

}  // namespace Kelm

template <>
struct EnumNames<Kelm::KredoTransactionReference> {
    // The size is written out: a member added without raising it fails to compile, while a size
    // larger than the list leaves trailing pairs of None with an empty name.
    static constexpr std::array<std::pair<Kelm::KredoTransactionReference, std::string_view>, 11>
        members{{
            {Kelm::KredoTransactionReference::None, "None"},
            {Kelm::KredoTransactionReference::Sponsor, "Sponsor"},
            {Kelm::KredoTransactionReference::Investor, "Investor"},
            {Kelm::KredoTransactionReference::PrizeMoney, "PrizeMoney"},
            {Kelm::KredoTransactionReference::RiderSalary, "RiderSalary"},
            {Kelm::KredoTransactionReference::StaffSalary, "StaffSalary"},
            {Kelm::KredoTransactionReference::Equipment, "Equipment"},
            {Kelm::KredoTransactionReference::Transferral, "Transferral"},
            {Kelm::KredoTransactionReference::TerminationFee, "TerminationFee"},
            {Kelm::KredoTransactionReference::StartUp, "StartUp"},
            {Kelm::KredoTransactionReference::Other, "Other"},
        }};
};
