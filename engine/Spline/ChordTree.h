#pragma once

#include <cstddef>
#include <vector>

#include "engine/Math/Vector3.h"

namespace Engine {

// A bounding-volume tree over the chords of a sampled curve, for nearest-point searches whose
// cost grows with the logarithm of the curve's length. Consecutive chords lie close together
// along a curve, so each leaf holds a run of them and the tree is the balanced binary tree
// over the runs, stored implicitly (node i has children 2i and 2i + 1). Every box is widened
// by how far the curve strays from its chords, so a box's distance is a lower bound for the
// curve itself, not only for the chords.
class ChordTree {
public:
    static constexpr int LeafChords = 8;

    // points: chords + 1 sample points; pads: per chord, how far the curve piece may lie from
    // its chord.
    void Build(const std::vector<Vector3>& points, const std::vector<float>& pads);
    void Clear();
    bool Empty() const { return leafCount == 0; }

    // Squared distance from p to a node's box (0 inside).
    double LowerBoundSq(const Vector3& p, std::size_t node) const;

    // The leaf reached by always stepping into the nearer child: a good first guess.
    int NearestLeafGuess(const Vector3& p) const;

    // Calls leaf(firstChord, endChord) for every leaf whose box may hold a point nearer than
    // the bound (squared); the bound is re-read after each call, so the callback may shrink
    // it. Nearer children are visited first.
    template <typename Leaf>
    void Visit(const Vector3& p, const double& boundSq, Leaf&& leaf) const;

    // The chords [first, end) of a leaf.
    int LeafFirst(int leaf) const { return leaf * LeafChords; }
    int LeafEnd(int leaf) const;

private:
    struct Box {
        Vector3 min;
        Vector3 max;
    };
    std::vector<Box> nodes;  // 1-based; leaves at [leafBase, leafBase + leafCount)
    std::size_t leafBase = 0;
    int leafCount = 0;
    int chordCount = 0;
};

template <typename Leaf>
void ChordTree::Visit(const Vector3& p, const double& boundSq, Leaf&& leaf) const {
    if (leafCount == 0)
        return;
    // The tree is at most about 30 levels deep; one pending sibling per level.
    std::size_t stack[64];
    int top = 0;
    stack[top++] = 1;
    while (top > 0) {
        const std::size_t node = stack[--top];
        if (LowerBoundSq(p, node) > boundSq)
            continue;
        if (node >= leafBase) {
            const int index = static_cast<int>(node - leafBase);
            if (index < leafCount)
                leaf(LeafFirst(index), LeafEnd(index));
            continue;
        }
        const std::size_t left = node * 2;
        const std::size_t right = left + 1;
        const double leftSq = LowerBoundSq(p, left);
        const double rightSq = LowerBoundSq(p, right);
        // Push the farther child first so that the nearer one is searched first.
        if (leftSq <= rightSq) {
            if (rightSq <= boundSq)
                stack[top++] = right;
            if (leftSq <= boundSq)
                stack[top++] = left;
        } else {
            if (leftSq <= boundSq)
                stack[top++] = left;
            if (rightSq <= boundSq)
                stack[top++] = right;
        }
    }
}

}  // namespace Engine
