/*
 * Builds rotated copies of a vector and leaves the input untouched; both directions cut the list
 * at one point and join the two parts in swapped order.
 */
#pragma once

#include <stdexcept>
#include <vector>

// Rotations of a list. A shift at least as long as the list leaves it as it is.
class ShiftList {
public:
    template <typename T>
    static std::vector<T> ShiftLeft(const std::vector<T>& list, int shiftBy) {
        if (shiftBy < 0)
            throw std::invalid_argument("shiftBy must not be negative");
        auto n = static_cast<std::size_t>(shiftBy);
        // Also covers the empty list, and keeps the iterator arithmetic below within the list.
        if (n >= list.size())
            return list;
        // [1,2,3,4] by 1 gives [2,3,4] here, and the cut-off [1] follows.
        std::vector<T> shifted(list.begin() + static_cast<std::ptrdiff_t>(n), list.end());
        shifted.insert(shifted.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
        return shifted;
    }

    template <typename T>
    static std::vector<T> ShiftRight(const std::vector<T>& list, int shiftBy) {
        if (shiftBy < 0)
            throw std::invalid_argument("shiftBy must not be negative");
        auto n = static_cast<std::size_t>(shiftBy);
        if (n >= list.size())
            return list;
        // The cut counts from the end: [1,2,3,4] by 1 gives [4], then [1,2,3].
        auto split = list.end() - static_cast<std::ptrdiff_t>(n);
        std::vector<T> shifted(split, list.end());
        shifted.insert(shifted.end(), list.begin(), split);
        return shifted;
    }
};
