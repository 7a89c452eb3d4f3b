#pragma once

namespace Engine {

class RectTransform;

// Runs the layout of a tree: per axis (width first, so that wrapped text knows its width
// before its height is asked), every layout source computes its sizes children first, then
// every controller sets rectangles parents first.
struct LayoutRebuilder {
    static void Rebuild(RectTransform& root);
    static void ForceRebuildLayoutImmediate(RectTransform& root) { Rebuild(root); }
};

}  // namespace Engine
