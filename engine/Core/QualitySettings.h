#pragma once

#include <string>
#include <vector>

namespace Engine {

// The graphics quality levels the player chooses from, the current one, and the bias that
// scales level-of-detail distances. Headless runs keep the values; a back end reads them.
struct QualitySettings {
    std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    int level = 3;
    float lodBias = 1.0f;
};

}  // namespace Engine
