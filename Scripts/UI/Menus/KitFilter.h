#pragma once

#include <string>

#include "Scripts/Content/KitItem.h"

// Which kit items a picker list shows; an empty text matches anything.
struct KitFilter {
    std::string name;
    std::string category;
    std::string type;
    std::string breaks;

    KitFilter() = default;
    explicit KitFilter(std::string ofType) : type(std::move(ofType)) {}

    bool Matches(const Kelm::KitItem& item) const {
        return item.type == type && (category.empty() || item.category == category) &&
               (name.empty() || item.name == name) &&
               (breaks.empty() || item.GetAs<std::string>("breaks") == breaks);
    }
};
