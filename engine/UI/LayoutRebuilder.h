#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

class Component;
class GameObject;
class ILayoutController;
class ILayoutElement;
class RectTransform;

// Which layout interfaces each component class has, found once per class: a canvas's layout
// walks its whole tree every frame, and two casts per component cost more than the layout.
class LayoutCasts {
public:
    // The component as each interface; null where its class has none.
    std::pair<ILayoutElement*, ILayoutController*> Of(Component& component);

private:
    // Where each interface stands from the component, for a class that has it.
    struct Offsets {
        bool element = false, controller = false;
        std::ptrdiff_t toElement = 0, toController = 0;
    };
    // By the address of the class's type information: hashing its name would cost more than
    // the casts. A class may have more than one such address (one per library); each
    // answers the same.
    std::unordered_map<const std::type_info*, Offsets> byClass;
};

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
        ILayoutElement* element;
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
