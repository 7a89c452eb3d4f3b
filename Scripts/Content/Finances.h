#pragma once

namespace Kelm {

class Rider;

// STAND-IN for the career's money rules: only a rider's market value and market salary,
// which the rider record reads. The finance rules add the rest.
class Finances {
public:
    // The rider's market value, a multiple of 10.
    static int GetRiderTradeValue(const Rider& rider, bool absolute);
    // Half the trade value, at least 12000 and at most 999999999.
    static int GetRiderSalary(const Rider& rider);
};

}  // namespace Kelm
