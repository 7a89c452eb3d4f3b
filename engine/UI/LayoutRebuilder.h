#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/UI/ClassCasts.h"

namespace Engine {

class Component;
class GameObject;
class ILayoutController;
class ILayoutInput;
class RectTransform;

// Which layout interfaces each component class has: a canvas's layout walks its whole tree
// every frame.
using LayoutCasts = ClassCasts<ILayoutInput, ILayoutController>;

// What a layout walks of one tree, kept from one rebuild to the next: the tree is walked
// again only when the runtime's object tree changed shape (an object, component, parent or
// active flag), so a tree that keeps its shape costs no walk a frame. A new order of
// siblings keeps the walk: the passes need each object's children before it (sizes) or after
// it (rectangles), never one sibling before another, and a group reads its children's order
// itself.
class LayoutTree {
public:
    LayoutCasts casts;

private:
    friend struct LayoutRebuilder;
    // A layout participant, cast once per walk rather than once per pass.
    struct Participant {
        std::shared_ptr<Component> component;  // kept alive should a pass destroy it
        ILayoutInput* input;
        ILayoutController* controller;
    };
    // An object with participants, in pre-order.
    struct Node {
        GameObject* object;
        std::size_t begin, end;  // its participants
    };
    void Collect(GameObject& object);

    std::vector<Node> nodes;
    std::vector<Participant> parts;
    const RectTransform* root = nullptr;
    std::uint64_t walkedAt = 0;
    bool walked = false;
    bool rebuilding = false;
};

// Runs the layout of a tree: per axis (width first, so that wrapped text knows its width
// before its height is asked), every layout source computes its sizes children first, then
// every controller sets rectangles parents first.
struct LayoutRebuilder {
    static void Rebuild(RectTransform& root);
    // The same, with the walk one caller keeps from one rebuild to the next.
    static void Rebuild(RectTransform& root, LayoutTree& tree);
    static void ForceRebuildLayoutImmediate(RectTransform& root) { Rebuild(root); }
};

}  // namespace Engine
