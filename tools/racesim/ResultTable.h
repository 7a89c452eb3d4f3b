#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/SessionResult.h"

// The finishing table of a race: one line per row, best first, with the position, rider,
// team, race time, gap to the winner and season points, under a header line.
std::string FormatResultTable(const std::vector<Kelm::SessionResult>& rows);
// Race time as h:mm:ss.ss.
std::string FormatRaceTime(float seconds);
