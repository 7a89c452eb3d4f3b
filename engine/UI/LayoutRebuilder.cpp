#include "engine/UI/LayoutRebuilder.h"

#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/UI/LayoutInterfaces.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

namespace {

void Collect(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.ActiveInHierarchy())
        return;
    out.push_back(&object);
    for (Transform* child : object.transform.Children())
        Collect(*child->gameObject, out);
}

template <typename I, typename F>
void ForEach(GameObject& object, F&& call) {
    std::vector<std::shared_ptr<Component>> components = object.Components();
    for (const auto& c : components) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled())
            continue;
        if (I* i = dynamic_cast<I*>(c.get())) {
            try {
                call(*i);
            } catch (const std::exception& e) {
                Log::Error("Layout of {} failed: {}", object.name, e.what());
            }
        }
    }
}

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform& root) {
    std::vector<GameObject*> objects;
    Collect(*root.gameObject, objects);
    for (int axis = 0; axis < 2; ++axis) {
        // Pre-order reversed: every child comes before its parent.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            ForEach<ILayoutElement>(**it, [axis](ILayoutElement& e) {
                if (axis == 0)
                    e.CalculateLayoutInputHorizontal();
                else
                    e.CalculateLayoutInputVertical();
            });
        }
        for (GameObject* object : objects) {
            for (bool selfPass : {true, false}) {
                ForEach<ILayoutController>(*object, [axis, selfPass](ILayoutController& c) {
                    if (c.ControlsSelf() != selfPass)
                        return;
                    if (axis == 0)
                        c.SetLayoutHorizontal();
                    else
                        c.SetLayoutVertical();
                });
            }
        }
    }
}

}  // namespace Engine
