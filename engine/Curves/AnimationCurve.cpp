/*
 * Builds, edits and samples keyframed curves. Keys enter through AddKey, which keeps the list
 * sorted by time with one finite time per key; the binary search in Evaluate and the nonzero
 * segment widths rest on that. Evaluate folds a time outside the keys back into their range by
 * wrap mode, finds the two keys around it and hands them to EvaluateSegment, which picks a step, a
 * Hermite or a Bezier. Interpolation runs in double and is narrowed to float at the end.
 */
#include "engine/Curves/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/Core/Log.h"

namespace Engine {

namespace {

// Tests for the two repeating modes, so a mode with any other value clamps to the end key.
bool HoldsEnd(WrapMode mode) {
    return mode != WrapMode::Loop && mode != WrapMode::PingPong;
}

// Modes are read as bit flags: a mode with both bits set answers true for either flag.
bool Has(WeightedMode mode, WeightedMode flag) {
    return (static_cast<int>(mode) & static_cast<int>(flag)) != 0;
}

// Weights beyond 0..1 would let the Bezier turn back in time; a NaN weight counts as unweighted.
double UsableWeight(float weight) {
    // std::clamp would hand a NaN back unchanged, since comparisons with it are false.
    if (std::isnan(weight)) {
        return Keyframe::defaultWeight;
    }
    return std::clamp(static_cast<double>(weight), 0.0, 1.0);
}

double Bezier(double p0, double p1, double p2, double p3, double u) {
    double v = 1.0 - u;
    return v * v * v * p0 + 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3;
}

// The derivative of Bezier by u, which SolveParameter needs for its Newton step.
double BezierSlope(double p0, double p1, double p2, double p3, double u) {
    double v = 1.0 - u;
    return 3.0 * (v * v * (p1 - p0) + 2.0 * v * u * (p2 - p1) + u * u * (p3 - p2));
}

// The parameter u in 0..1 where the time Bezier (0, x1, x2, 1) reaches s. With control
// points in 0..1 the Bezier never decreases, so a bracket always holds the answer: Newton steps
// inside the bracket, bisection otherwise.
double SolveParameter(double x1, double x2, double s) {
    double lo = 0.0;
    double hi = 1.0;
    // With both weights at 1/3 the time Bezier is u itself, so this first guess is already the
    // answer.
    double u = s;
    for (int iteration = 0; iteration < 64; ++iteration) {
        double error = Bezier(0.0, x1, x2, 1.0, u) - s;
        if (std::fabs(error) < 1e-10 || hi - lo < 1e-12) {
            break;
        }
        // The Bezier does not decrease, so a result below s means the answer lies to the right of
        // u.
        if (error < 0.0) {
            lo = u;
        } else {
            hi = u;
        }
        double slope = BezierSlope(0.0, x1, x2, 1.0, u);
        // A nearly flat slope would throw the step far off, so lo - 1.0 is chosen to lie outside
        // the bracket and force the bisection below. This occurs with x1 = 1 and x2 = 0, where the
        // slope at u = 0.5 is 0.
        double next = slope > 1e-12 ? u - error / slope : lo - 1.0;
        u = (next > lo && next < hi) ? next : 0.5 * (lo + hi);
    }
    return u;
}

}  // namespace

AnimationCurve::AnimationCurve(const std::vector<Keyframe>& keys) {
    for (const Keyframe& key : keys) {
        // Of several keys sharing a time the first in the input stays, as AddKey refuses the later
        // ones.
        if (AddKey(key) < 0) {
            Log::Warning("AnimationCurve: dropped a key at time {} (time taken or not finite)",
                         key.time);
        }
    }
}

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    // Equal times would make the slope below divide by zero; the start value wins.
    if (timeStart == timeEnd) {
        return AnimationCurve{Keyframe(timeStart, valueStart)};
    }
    // Both inner tangents equal to the slope reduce the Hermite to a line: from (0, 1) to (2, 5)
    // the slope is 2, and time 1 gives 3.
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve{Keyframe(timeStart, valueStart, 0.0f, slope),
                          Keyframe(timeEnd, valueEnd, slope, 0.0f)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return Linear(timeStart, value, timeEnd, value);
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd,
                                         float valueEnd) {
    if (timeStart == timeEnd) {
        return AnimationCurve{Keyframe(timeStart, valueStart)};
    }
    // With zero tangents the segment is v0 + (v1 - v0)(3s² - 2s³): a quarter of the time covers
    // 0.15625 of the rise.
    return AnimationCurve{Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)};
}

// MoveKey passes the index of the key being replaced, so that a key may keep its own time; AddKey
// passes -1, which matches no key.
bool AnimationCurve::TimeTaken(float time, int exceptIndex) const {
    for (int i = 0; i < length(); ++i) {
        if (i != exceptIndex && keyList[i].time == time) {
            return true;
        }
    }
    return false;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // A NaN time has no place in the order and would break the binary searches.
    if (!std::isfinite(key.time) || TimeTaken(key.time, -1)) {
        return -1;
    }
    auto at = std::upper_bound(keyList.begin(), keyList.end(), key.time,
                               [](float time, const Keyframe& k) { return time < k.time; });
    // Taken before the insert, which may reallocate the list and invalidate the iterator.
    auto index = at - keyList.begin();
    keyList.insert(at, key);
    return static_cast<int>(index);
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe(time, value));
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    // Each of these refusals comes before the erase, so a refused move leaves the curve as it was.
    if (index < 0 || index >= length() || !std::isfinite(key.time) || TimeTaken(key.time, index)) {
        return -1;
    }
    keyList.erase(keyList.begin() + index);
    // The key is sorted in afresh, so its index can change: with keys at 0, 1 and 2, moving index
    // 0 to time 1.5 returns 1.
    return AddKey(key);
}

bool AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) {
        return false;
    }
    keyList.erase(keyList.begin() + index);
    return true;
}

const Keyframe& AnimationCurve::operator[](int index) const {
    if (index < 0 || index >= length()) {
        throw std::out_of_range("AnimationCurve: key index out of range");
    }
    return keyList[static_cast<std::size_t>(index)];
}

float AnimationCurve::Evaluate(float time) const {
    // Tested before the key count, so a NaN time gives NaN even on an empty curve.
    if (std::isnan(time)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (keyList.empty()) {
        return 0.0f;
    }
    const Keyframe& first = keyList.front();
    const Keyframe& last = keyList.back();
    // One key spans no time, and the wrapping below would take fmod by a period of 0.
    if (keyList.size() == 1) {
        return first.value;
    }
    double t = time;
    if (time < first.time || time > last.time) {
        WrapMode mode = time < first.time ? preWrapMode : postWrapMode;
        // An infinite time has no phase within a period, so it holds the end value even under Loop
        // and PingPong.
        if (HoldsEnd(mode) || std::isinf(time)) {
            return time < first.time ? first.value : last.value;
        }
        double span = static_cast<double>(last.time) - first.time;
        double period = mode == WrapMode::PingPong ? 2.0 * span : span;
        double offset = std::fmod(t - first.time, period);
        // fmod keeps the sign of its first argument. Looping over keys at 0 and 2, time -0.5 gives
        // -0.5, which becomes 1.5.
        if (offset < 0.0) {
            offset += period;
        }
        // Adding the period to a tiny negative offset can round up to the period itself.
        if (offset >= period) {
            offset = 0.0;
        }
        // The second half of a ping-pong period runs backwards. With keys at 1 and 3, time 8 has
        // offset 7 mod 4 = 3, which folds to 1, so t is 2. A loop's offset stays below span and
        // passes untouched.
        if (offset > span) {
            offset = period - offset;
        }
        t = first.time + offset;
    }
    // Finds the first key strictly after t, so a time right on a key belongs to the segment that
    // starts there.
    auto right = std::upper_bound(keyList.begin(), keyList.end(), t,
                                  [](double value, const Keyframe& k) { return value < k.time; });
    if (right == keyList.begin()) {
        return first.value;
    }
    if (right == keyList.end()) {
        return last.value;
    }
    const Keyframe& left = *(right - 1);
    if (t == left.time) {
        return left.value;
    }
    return static_cast<float>(EvaluateSegment(left, *right, t));
}

// Needs left.time < right.time, or the division by width fails; neighbours in the sorted list of
// unique times meet this.
double AnimationCurve::EvaluateSegment(const Keyframe& left, const Keyframe& right, double time) {
    double v0 = left.value;
    double v1 = right.value;
    double m0 = left.outTangent;
    double m1 = right.inTangent;
    // A step holds the left value; the right value takes over exactly at the right key's time.
    if (std::isinf(m0) || std::isinf(m1)) {
        return v0;
    }
    double width = static_cast<double>(right.time) - left.time;
    double s = (time - left.time) / width;
    bool outWeighted = Has(left.weightedMode, WeightedMode::Out);
    bool inWeighted = Has(right.weightedMode, WeightedMode::In);
    // Tangents are slopes per unit of time, so each is scaled by width to suit s. This equals the
    // Bezier below at weights of 1/3, without having to solve for u.
    if (!outWeighted && !inWeighted) {
        double s2 = s * s;
        double s3 = s2 * s;
        return (2.0 * s3 - 3.0 * s2 + 1.0) * v0 + (s3 - 2.0 * s2 + s) * width * m0 +
               (-2.0 * s3 + 3.0 * s2) * v1 + (s3 - s2) * width * m1;
    }
    // When just one side is weighted, the other joins the Bezier with the default weight and its
    // stored weight is ignored.
    double w0 = outWeighted ? UsableWeight(left.outWeight) : double{Keyframe::defaultWeight};
    double w1 = inWeighted ? UsableWeight(right.inWeight) : double{Keyframe::defaultWeight};
    // Control points in (time share, value): each lies along its tangent, w of the width away.
    double u = SolveParameter(w0, 1.0 - w1, s);
    // The value is read at the u where the time Bezier reached s. With v0 = 1, w0 = 0.5, width 2
    // and m0 = 3, the first control value is 1 + 0.5 * 2 * 3 = 4.
    return Bezier(v0, v0 + w0 * width * m0, v1 - w1 * width * m1, v1, u);
}

}  // namespace Engine
