#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/Curves/Keyframe.h"
#include "engine/Curves/WrapMode.h"

namespace Engine {

// A keyframed curve mapping one float to another. Keys are kept sorted by time, at most one
// key per time. Between keys the curve is a cubic Hermite built from the left key's out tangent
// and the right key's in tangent; a weighted tangent turns the segment into a 2D Bezier; an
// infinite tangent turns it into a step. Evaluation is deterministic (no table, no state).
class AnimationCurve {
public:
    WrapMode preWrapMode = WrapMode::ClampForever;
    WrapMode postWrapMode = WrapMode::ClampForever;

    AnimationCurve() = default;
    // Keys are added one by one; a key whose time is already taken (or is not finite) is dropped
    // with a warning.
    explicit AnimationCurve(const std::vector<Keyframe>& keys);
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // A straight line; tangents equal the slope. Equal times give a single key.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // A flat line at value; equal times give a single key.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    // An S-shaped ease with zero tangents at both ends; equal times give a single key.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd,
                                    float valueEnd);

    // Inserts the key at its sorted place and returns its index; -1 (curve unchanged) when a key
    // already has that time or the time is not finite.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value);
    // Replaces the key at index and returns its new index; -1 (curve unchanged) when the index is
    // out of range, the time is not finite or another key already has that time.
    int MoveKey(int index, const Keyframe& key);
    // False (curve unchanged) when the index is out of range.
    bool RemoveKey(int index);

    const std::vector<Keyframe>& keys() const { return keyList; }
    int length() const { return static_cast<int>(keyList.size()); }
    // Throws std::out_of_range for a bad index.
    const Keyframe& operator[](int index) const;

    // 0 with no keys, the key's value with one key; wrap modes apply outside the keys.
    // A NaN time gives NaN.
    float Evaluate(float time) const;

    bool operator==(const AnimationCurve&) const = default;

private:
    bool TimeTaken(float time, int exceptIndex) const;
    float WrapTime(float time) const;
    static double EvaluateSegment(const Keyframe& left, const Keyframe& right, double time);

    std::vector<Keyframe> keyList;
};

}  // namespace Engine
