#pragma once

#include <string>
#include <vector>

// A stretch of a route on one spline, from TF `start` to TF `end`.
struct RouteFragment {
    std::string spline;
    float start = 0.0f;
    float end = 0.0f;
    bool closedTrack = false;
    std::vector<float> tfs;

    // On a closed track the shorter way may pass through the closing point.
    bool IsForward() const;
    bool IsEmpty() const;
};
