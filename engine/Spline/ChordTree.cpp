/*
 * Builds an implicit binary tree of boxes over runs of chords and answers distance bounds and a
 * greedy first guess from it. Build fills the leaves, then merges boxes up to the root at node 1;
 * the queries read those boxes, so they reflect the points of the last Build.
 */
#include "engine/Spline/ChordTree.h"

#include <algorithm>
#include <limits>

namespace Engine {

void ChordTree::Clear() {
    nodes.clear();
    leafBase = 0;
    leafCount = 0;
    chordCount = 0;
}

// The last leaf may be partly filled: with 17 chords, leaf 2 covers just chord 16.
int ChordTree::LeafEnd(int leaf) const {
    return std::min(LeafFirst(leaf) + LeafChords, chordCount);
}

void ChordTree::Build(const std::vector<Vector3>& points, const std::vector<float>& pads) {
    Clear();
    if (points.size() < 2)
        return;
    chordCount = static_cast<int>(points.size() - 1);
    // Rounds up, then widens to a power of two so that the leaves share one level: 17 chords need
    // 3 leaves, leafBase becomes 4 and nodes gets 8 slots, with slot 0 unused.
    leafCount = (chordCount + LeafChords - 1) / LeafChords;
    leafBase = 1;
    while (leafBase < static_cast<std::size_t>(leafCount))
        leafBase *= 2;
    // Unused leaves hold an empty box (min above max), which is infinitely far.
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Box empty{{inf, inf, inf}, {-inf, -inf, -inf}};
    nodes.assign(leafBase * 2, empty);
    for (int leaf = 0; leaf < leafCount; ++leaf) {
        Box box{points[static_cast<std::size_t>(LeafFirst(leaf))],
                points[static_cast<std::size_t>(LeafFirst(leaf))]};
        // The largest pad in the run widens the whole box, so it covers the curve piece of its
        // most strongly bent chord.
        float pad = 0.0f;
        for (int j = LeafFirst(leaf); j < LeafEnd(leaf); ++j) {
            box.min = Vector3::Min(box.min, points[static_cast<std::size_t>(j) + 1]);
            box.max = Vector3::Max(box.max, points[static_cast<std::size_t>(j) + 1]);
            pad = std::max(pad, pads[static_cast<std::size_t>(j)]);
        }
        const Vector3 widen{pad, pad, pad};
        nodes[leafBase + static_cast<std::size_t>(leaf)] = {box.min - widen, box.max + widen};
    }
    // Runs downwards so that both children are final before their parent merges them. With a
    // single leaf, leafBase is 1 and the leaf itself is the root.
    for (std::size_t node = leafBase - 1; node >= 1; --node) {
        const Box& a = nodes[node * 2];
        const Box& b = nodes[node * 2 + 1];
        nodes[node] = {Vector3::Min(a.min, b.min), Vector3::Max(a.max, b.max)};
    }
}

double ChordTree::LowerBoundSq(const Vector3& p, std::size_t node) const {
    const Box& box = nodes[node];
    // Empty boxes are inverted on all axes, so testing x is enough.
    if (box.min.x > box.max.x)
        return std::numeric_limits<double>::infinity();
    // Distance outside the interval, squared: for 2..5, v = 7 gives 4 and v = 3 gives 0.
    auto axis = [](float v, float lo, float hi) {
        const double d =
            v < lo ? static_cast<double>(lo) - v : (v > hi ? static_cast<double>(v) - hi : 0.0);
        return d * d;
    };
    return axis(p.x, box.min.x, box.max.x) + axis(p.y, box.min.y, box.max.y) +
           axis(p.z, box.min.z, box.max.z);
}

int ChordTree::NearestLeafGuess(const Vector3& p) const {
    if (leafCount == 0)
        return -1;
    std::size_t node = 1;
    while (node < leafBase) {
        const std::size_t left = node * 2;
        // Ties go left, where the used leaves are packed. The descent never backtracks, so the
        // leaf it reaches need not hold the nearest chord.
        node = LowerBoundSq(p, left) <= LowerBoundSq(p, left + 1) ? left : left + 1;
    }
    return std::min(static_cast<int>(node - leafBase), leafCount - 1);
}

}  // namespace Engine
