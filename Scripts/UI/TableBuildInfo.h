#pragma once

#include <string>

// A table's request to its screen to sort by a column and rebuild ("OnBuildTable").
struct TableBuildInfo {
    std::string sortBy;
    bool ascending = true;

    TableBuildInfo() = default;
    TableBuildInfo(std::string sortBy_, bool ascending_)
        : sortBy(std::move(sortBy_)), ascending(ascending_) {}
};
