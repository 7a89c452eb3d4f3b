#pragma once

#include <cstddef>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace Engine {

class Component;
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

// Runs the layout of a tree: per axis (width first, so that wrapped text knows its width
// before its height is asked), every layout source computes its sizes children first, then
// every controller sets rectangles parents first.
struct LayoutRebuilder {
    static void Rebuild(RectTransform& root);
    // The same, with the casts one caller keeps from one rebuild to the next.
    static void Rebuild(RectTransform& root, LayoutCasts& casts);
    static void ForceRebuildLayoutImmediate(RectTransform& root) { Rebuild(root); }
};

}  // namespace Engine
