#pragma once

// Which riders the in-race riders list shows.
enum class RidersMenuFilter {
    Team = 0,  // only riders of the career team
    All = 1,
};
