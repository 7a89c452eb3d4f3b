#include "engine/UI/LayoutRebuilder.h"

#include <typeinfo>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/UI/LayoutInterfaces.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

namespace {

// A layout participant of the tree, cast once per rebuild rather than once per pass.
struct Participant {
    std::shared_ptr<Component> component;  // kept alive should a pass destroy it
    ILayoutElement* element;
    ILayoutController* controller;
};

struct Node {
    GameObject* object;
    std::size_t begin, end;  // its participants
};

void Collect(GameObject& object, std::vector<Node>& nodes, std::vector<Participant>& parts,
             LayoutCasts& casts) {
    if (!object.ActiveInHierarchy())
        return;
    Node node{&object, parts.size(), parts.size()};
    for (const auto& c : object.Components()) {
        const auto [element, controller] = casts.Of(*c);
        if (element != nullptr || controller != nullptr)
            parts.push_back({c, element, controller});
    }
    node.end = parts.size();
    nodes.push_back(node);
    for (Transform* child : object.transform.Children())
        Collect(*child->gameObject, nodes, parts, casts);
}

template <typename F>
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

// A class's casts are the same for every object of it: the offset of each interface from the
// component is worked out from the first one met.
std::pair<ILayoutElement*, ILayoutController*> LayoutCasts::Of(Component& component) {
    auto [at, added] = byClass.try_emplace(&typeid(component));
    Offsets& offsets = at->second;
    char* const self = reinterpret_cast<char*>(&component);
    if (added) {
        if (auto* element = dynamic_cast<ILayoutElement*>(&component)) {
            offsets.element = true;
            offsets.toElement = reinterpret_cast<char*>(element) - self;
        }
        if (auto* controller = dynamic_cast<ILayoutController*>(&component)) {
            offsets.controller = true;
            offsets.toController = reinterpret_cast<char*>(controller) - self;
        }
    }
    return {offsets.element ? reinterpret_cast<ILayoutElement*>(self + offsets.toElement) : nullptr,
            offsets.controller ? reinterpret_cast<ILayoutController*>(self + offsets.toController)
                               : nullptr};
}

void LayoutRebuilder::Rebuild(RectTransform& root) {
    LayoutCasts casts;
    Rebuild(root, casts);
}

void LayoutRebuilder::Rebuild(RectTransform& root, LayoutCasts& casts) {
    std::vector<Node> nodes;
    std::vector<Participant> parts;
    Collect(*root.gameObject, nodes, parts, casts);
    for (int axis = 0; axis < 2; ++axis) {
        // Pre-order reversed: every child comes before its parent.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            for (std::size_t i = it->begin; i < it->end; ++i) {
                ILayoutElement* e = parts[i].element;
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
        for (const Node& node : nodes) {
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
