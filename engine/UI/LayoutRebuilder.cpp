#include "engine/UI/LayoutRebuilder.h"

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

void Collect(GameObject& object, std::vector<Node>& nodes, std::vector<Participant>& parts) {
    if (!object.ActiveInHierarchy())
        return;
    Node node{&object, parts.size(), parts.size()};
    for (const auto& c : object.Components()) {
        auto* element = dynamic_cast<ILayoutElement*>(c.get());
        auto* controller = dynamic_cast<ILayoutController*>(c.get());
        if (element != nullptr || controller != nullptr)
            parts.push_back({c, element, controller});
    }
    node.end = parts.size();
    nodes.push_back(node);
    for (Transform* child : object.transform.Children())
        Collect(*child->gameObject, nodes, parts);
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

void LayoutRebuilder::Rebuild(RectTransform& root) {
    std::vector<Node> nodes;
    std::vector<Participant> parts;
    Collect(*root.gameObject, nodes, parts);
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
