/*
 * Holds the points of one classification row on top of the common result fields, and adds them to
 * the base class's JSON description.
 */
#pragma once

#include "Scripts/Content/FiniteField.h"
#include "Scripts/Content/Result.h"

namespace Kelm {

// A sprint or mountains classification row.
class PointsResult : public Result {
public:
    float points = 0;

    PointsResult() = default;
    explicit PointsResult(float points) : points(points) {}

    static void Describe(Engine::JsonFields<PointsResult>& f) {
        f.Base<Result>();
        AddFinite(f, "points", &PointsResult::points);
    }
};

}  // namespace Kelm
