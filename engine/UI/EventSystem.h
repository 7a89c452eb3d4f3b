#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/UI/EventHandlers.h"
#include "engine/UI/PointerEventData.h"

namespace Engine {

class Runtime;

// Takes pointer, wheel, text and key events (from the input layer or a test) and delivers them
// to the interface: hit testing with UIRaycaster, then
//   press   → OnPointerDown on the first object up from the hit that answers it;
//   release → OnPointerUp on the pressed object, and OnPointerClick when the release lands on
//             the object that took the press and no drag began;
//   move    → OnPointerExit / OnPointerEnter as the topmost object changes; while pressed,
//             OnBeginDrag once the pointer has moved dragThreshold pixels, then OnDrag (a drag
//             ends the pending click: the pressed object gets its OnPointerUp at once);
//   release after a drag → OnEndDrag;
//   wheel   → OnScroll on the first object up from the hit that answers it.
// The selected object (keyboard focus) receives typed text and keys; then the form (Form.h) of
// the focused field, or else the one form on show, takes Tab and Shift+Tab (focus to the
// next or previous field), Return (its submit) and Escape (its back). One event system per
// runtime (the first to wake wins); positions are screen pixels, origin bottom left.
class EventSystem : public Component {
    TAVRIN_COMPONENT(EventSystem, Component)
public:
    static void Reflect(TypeBuilder<EventSystem>& t);
    static inline Handle<EventSystem> current;
    // The live event system, or nullptr.
    static EventSystem* Current();
    // The live event system, made on an object "EventSystem" when there is none.
    static EventSystem& Ensure(Runtime& runtime);

    int dragThreshold = 10;
    // Presses on the same object closer together than this count as one multi-click.
    float multiClickTime = 0.3f;

    void PointerDown(const Vector2& screenPosition, int pointerId = 0,
                     PointerButton button = PointerButton::Left);
    void PointerMove(const Vector2& screenPosition, int pointerId = 0);
    void PointerUp(const Vector2& screenPosition, int pointerId = 0);
    void Scroll(const Vector2& screenPosition, const Vector2& wheelDelta, int pointerId = 0);
    void TextInput(std::string_view utf8);
    void KeyDown(UIKey key);

    std::vector<RaycastResult> RaycastAll(const Vector2& screenPosition) const;
    // Whether the pointer is over an interface graphic now.
    bool IsPointerOverGameObject(int pointerId = 0) const;
    const PointerEventData* Pointer(int pointerId) const;

    GameObject* SelectedGameObject() const { return selected.Get(); }
    void SetSelectedGameObject(GameObject* object);

    // The first object from `start` upwards with a live component answering H, or nullptr.
    template <typename H>
    static GameObject* FindHandlerObject(GameObject* start) {
        for (GameObject* o = start; o != nullptr;
             o = o->transform.Parent() ? o->transform.Parent()->gameObject : nullptr) {
            if (HasHandler<H>(*o))
                return o;
        }
        return nullptr;
    }
    template <typename H>
    static bool HasHandler(const GameObject& object) {
        for (const auto& c : object.Components()) {
            if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get()))
                return true;
        }
        return false;
    }
    // Calls `call` on every live component of the object answering H; true if any did.
    template <typename H, typename F>
    static bool Execute(GameObject* object, F&& call) {
        if (object == nullptr)
            return false;
        std::vector<std::shared_ptr<Component>> components = object->Components();
        bool any = false;
        for (const auto& c : components) {
            if (c->IsDestroyed() || !c->IsActiveAndEnabled())
                continue;
            if (H* handler = dynamic_cast<H*>(c.get())) {
                any = true;
                try {
                    call(*handler);
                } catch (const std::exception& e) {
                    Log::Error("Interface event on {} failed: {}", object->name, e.what());
                }
            }
        }
        return any;
    }
    // Execute on the first object from `start` upwards that answers H; that object or nullptr.
    template <typename H, typename F>
    static GameObject* ExecuteHierarchy(GameObject* start, F&& call) {
        GameObject* target = FindHandlerObject<H>(start);
        Execute<H>(target, call);
        return target;
    }

protected:
    void Awake() override;

private:
    PointerEventData& Data(int pointerId);
    void UpdatePointer(PointerEventData& data, const Vector2& screenPosition);
    void ProcessHover(PointerEventData& data, GameObject* newEnter);
    void ProcessDrag(PointerEventData& data);

    std::map<int, PointerEventData> pointers;
    Handle<GameObject> selected;
};

}  // namespace Engine
