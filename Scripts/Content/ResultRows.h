#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/Result.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"

namespace Kelm {

// Look-ups over a finishing list shared by stored and online results.
namespace ResultRows {

// 1-based position of the first row passing the test; -1 when none does.
template <typename Row, typename Test>
int PositionOf(const std::vector<Row>& rows, Test passes) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (passes(static_cast<const Result&>(rows[i]))) {
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

template <typename Row>
int RiderPosition(const std::vector<Row>& rows, const Rider& rider) {
    return PositionOf(rows, [&](const Result& row) { return row.riderId == rider.id; });
}

// By the team stored in the row.
template <typename Row>
int TeamBestPosition(const std::vector<Row>& rows, const Team& team) {
    return PositionOf(rows, [&](const Result& row) { return row.teamId == team.id; });
}

// By the team the row's rider belongs to now.
template <typename Row>
bool ContainsTeam(const std::vector<Row>& rows, const Team& team) {
    return PositionOf(rows, [&](const Result& row) {
               auto rider = row.Rider();
               return rider && rider->teamId == team.id;
           }) != -1;
}

}  // namespace ResultRows

}  // namespace Kelm
