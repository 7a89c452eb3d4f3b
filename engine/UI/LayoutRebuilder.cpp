/*
 * Walks a tree into a flat pre-order list of objects and their layout participants, then runs the
 * passes over that list. Going through the list backwards gives children before parents for the
 * sizes, forwards gives parents before children for the rectangles. The whole width axis is
 * finished before the height axis starts. A caller that passes its own LayoutTree keeps the list
 * until the root or the runtime's change count differs.
 */
#include "engine/UI/LayoutRebuilder.h"

#include <typeinfo>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Core/Runtime.h"
#include "engine/UI/LayoutInterfaces.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

namespace {

// Runs one participant's step and logs a standard exception, so that one failing component does
// not stop the layout of the others. The state is checked at each call because an earlier step may
// have destroyed or disabled the component since the walk.
template <typename Node, typename Participant, typename F>
void Call(const Node& node, const Participant& p, F&& call) {
    if (p.component->IsDestroyed() || !p.component->IsActiveAndEnabled())
        return;
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error("Layout of {} failed: {}", node.object->name, e.what());
    }
}

}  // namespace

// Objects without participants are left out: the passes would do nothing for them.
void LayoutTree::Collect(GameObject& object) {
    if (!object.ActiveInHierarchy())
        return;
    // Participants of all objects share one array, and a node holds its half-open range. A root
    // with two participants and a child with one get [0, 2) and [2, 3).
    Node node{&object, parts.size(), parts.size()};
    for (const auto& c : object.Components()) {
        const auto [input, controller] = casts.Of(*c);
        if (input != nullptr || controller != nullptr)
            parts.push_back({c, input, controller});
    }
    node.end = parts.size();
    // Added before the children are visited; this is what makes the list pre-order, which both
    // directions of the passes rely on.
    if (node.end > node.begin)
        nodes.push_back(node);
    for (Transform* child : object.transform.Children())
        Collect(*child->gameObject);
}

void LayoutRebuilder::Rebuild(RectTransform& root) {
    LayoutTree tree;
    Rebuild(root, tree);
}

void LayoutRebuilder::Rebuild(RectTransform& root, LayoutTree& tree) {
    // A pass that rebuilds the same tree again walks it afresh: the kept walk is in use.
    if (tree.rebuilding) {
        LayoutTree once;
        Rebuild(root, once);
        return;
    }
    // Resets the flag on every way out, including an exception that Call does not catch. A flag
    // left set would send each later rebuild of this tree through a temporary walk.
    struct InUse {
        bool& flag;
        explicit InUse(bool& f) : flag(f) { flag = true; }
        ~InUse() { flag = false; }
    } inUse(tree.rebuilding);
    const std::uint64_t shape = root.gameObject->Owner().TreeChanges();
    if (!tree.walked || tree.root != &root || tree.walkedAt != shape) {
        tree.nodes.clear();
        tree.parts.clear();
        tree.Collect(*root.gameObject);
        tree.root = &root;
        tree.walkedAt = shape;
        tree.walked = true;
    }
    // A pass that changes the tree's shape is seen at the next rebuild.
    const std::vector<LayoutTree::Node>& nodes = tree.nodes;
    const std::vector<LayoutTree::Participant>& parts = tree.parts;
    for (int axis = 0; axis < 2; ++axis) {
        // Pre-order reversed: every child comes before its parent.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            for (std::size_t i = it->begin; i < it->end; ++i) {
                ILayoutInput* e = parts[i].input;
                if (e == nullptr)
                    continue;
                Call(*it, parts[i], [axis, e] {
                    if (axis == 0)
                        e->CalculateLayoutInputHorizontal();
                    else
                        e->CalculateLayoutInputVertical();
                });
            }
        }
        for (const LayoutTree::Node& node : nodes) {
            // Controllers that size their own object go first, so that a group on the same object
            // places its children in the final rectangle.
            for (bool selfPass : {true, false}) {
                for (std::size_t i = node.begin; i < node.end; ++i) {
                    ILayoutController* c = parts[i].controller;
                    if (c == nullptr)
                        continue;
                    Call(node, parts[i], [axis, selfPass, c] {
                        if (c->ControlsSelf() != selfPass)
                            return;
                        if (axis == 0)
                            c->SetLayoutHorizontal();
                        else
                            c->SetLayoutVertical();
                    });
                }
            }
        }
    }
}

}  // namespace Engine
