/*
 * Turns raw pointer, wheel, text and key input into handler calls on interface objects. A state
 * record per pointer id carries position, hover, press and drag from one event to the next: a
 * press fills it, moves advance hover and drag, and a release delivers the outcome and clears the
 * press. Pointer events refresh the position and topmost hit before handlers are chosen. Text and
 * keys go by the selected object instead, which is shared by the pointers.
 */
#include "engine/UI/EventSystem.h"

#include "engine/Core/Runtime.h"
#include "engine/Core/Singleton.h"
#include "engine/UI/Button.h"
#include "engine/UI/Form.h"
#include "engine/UI/UIRaycaster.h"

namespace Engine {

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) {
    t.Field("dragThreshold", &EventSystem::dragThreshold)
        .Field("multiClickTime", &EventSystem::multiClickTime);
}
TAVRIN_REGISTER_COMPONENT(EventSystem);

EventSystem* EventSystem::Current() {
    EventSystem* live = current.Get();
    return live != nullptr && live->IsActiveAndEnabled() ? live : nullptr;
}

EventSystem& EventSystem::Ensure(Runtime& runtime) {
    // The shared handle may refer to an event system of another runtime, so the owner is compared
    // before it is reused; otherwise the handle is pointed at one found or made in this runtime.
    if (EventSystem* live = current.Get();
        live != nullptr && &live->gameObject->Owner() == &runtime)
        return *live;
    if (Handle<EventSystem> found = runtime.FindObjectOfType<EventSystem>(true)) {
        current = found;
        return *found;
    }
    Handle<GameObject> object = runtime.CreateObject("EventSystem");
    Handle<EventSystem> made = object->AddComponent<EventSystem>();
    current = made;
    return *made;
}

void EventSystem::Awake() {
    ClaimSingleton(current, *this);
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPosition) const {
    return UIRaycaster::RaycastAll(gameObject->Owner(), screenPosition);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers.find(pointerId);
    // Casts afresh at the pointer's last recorded position, so graphics that moved since then
    // count. A pointer id not seen yet gives false.
    return it != pointers.end() && !RaycastAll(it->second.position).empty();
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    auto it = pointers.find(pointerId);
    return it == pointers.end() ? nullptr : &it->second;
}

PointerEventData& EventSystem::Data(int pointerId) {
    // References into a std::map survive later insertions, so callers may hold the record while
    // handlers bring in other pointers.
    auto [it, made] = pointers.try_emplace(pointerId);
    if (made)
        it->second.pointerId = pointerId;
    return it->second;
}

void EventSystem::UpdatePointer(PointerEventData& data, const Vector2& screenPosition) {
    data.delta = screenPosition - data.position;
    data.position = screenPosition;
    std::vector<RaycastResult> hits = RaycastAll(screenPosition);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

void EventSystem::ProcessHover(PointerEventData& data, GameObject* newEnter) {
    GameObject* oldEnter = data.pointerEnter.Get();
    if (oldEnter == newEnter)
        return;
    // Lists the object and its ancestors, deepest first; the loops below rely on that order to
    // stop at the first shared ancestor.
    auto chain = [](GameObject* o) {
        std::vector<GameObject*> list;
        for (; o != nullptr;
             o = o->transform.Parent() ? o->transform.Parent()->gameObject : nullptr)
            list.push_back(o);
        return list;
    };
    std::vector<GameObject*> oldChain = chain(oldEnter);
    std::vector<GameObject*> newChain = chain(newEnter);
    auto contains = [](const std::vector<GameObject*>& list, GameObject* o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    // Objects in both chains hear nothing. Going from Panel/A/Icon to Panel/B, Icon and then A get
    // the exit, B gets the enter, and Panel is left alone.
    for (GameObject* o : oldChain) {
        if (contains(newChain, o))
            break;
        Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    }
    // Set between the two loops: exit handlers still see the old object in pointerEnter, enter
    // handlers the new one.
    data.pointerEnter = newEnter != nullptr ? newEnter->Self() : Handle<GameObject>();
    for (GameObject* o : newChain) {
        if (contains(oldChain, o))
            break;
        Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.Get();
    if (!data.pressed || drag == nullptr)
        return;
    if (!data.dragging) {
        float threshold = static_cast<float>(dragThreshold);
        // Squared lengths avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64 =
        // 100 and starts the drag.
        bool far = (data.position - data.pressPosition).SqrMagnitude() >= threshold * threshold;
        if (data.useDragThreshold && !far)
            return;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    // Once a drag runs, the press no longer ends in a click.
    if (GameObject* press = data.pointerPress.Get(); press != nullptr && press != drag) {
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
        data.eligibleForClick = false;
    }
    // Looked up again because the handlers called above may have destroyed the dragged object.
    if (GameObject* still = data.pointerDrag.Get())
        Execute<IDragHandler>(still, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::PointerDown(const Vector2& screenPosition, int pointerId, PointerButton button) {
    PointerEventData& data = Data(pointerId);
    UpdatePointer(data, screenPosition);
    // The jump from the pointer's last position to the press is not movement.
    data.delta = Vector2::zero;
    GameObject* top = data.pointerCurrentRaycast.gameObject.Get();
    ProcessHover(data, top);

    data.button = button;
    data.pressed = true;
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = screenPosition;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // Pressing somewhere else takes the keyboard focus away.
    GameObject* selectable = FindHandlerObject<ISelectHandler>(top);
    // The search goes upwards, so pressing a child of the focused object finds that object and
    // keeps the focus.
    if (selected.Get() != nullptr && selectable != selected.Get())
        SetSelectedGameObject(nullptr);

    GameObject* press = ExecuteHierarchy<IPointerDownHandler>(
        top, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // An object that answers clicks but not presses must still be recorded, or the release would
    // have nothing to match.
    if (press == nullptr)
        press = FindHandlerObject<IPointerClickHandler>(top);

    double now = gameObject->Owner().Clock().unscaledTime;
    // The time is measured from the previous press, not the first: at 0.3 seconds, presses on one
    // object at 1.0, 1.2 and 1.45 count 1, 2, 3. lastPress is kept apart from pointerPress because
    // the release clears the latter.
    if (press != nullptr && press == data.lastPress.Get() &&
        now - data.clickTime < static_cast<double>(multiClickTime))
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;

    data.pointerPress = press != nullptr ? press->Self() : Handle<GameObject>();
    data.rawPointerPress = top != nullptr ? top->Self() : Handle<GameObject>();
    data.lastPress = data.pointerPress;

    GameObject* drag = FindHandlerObject<IDragHandler>(top);
    data.pointerDrag = drag != nullptr ? drag->Self() : Handle<GameObject>();
    // Comes after useDragThreshold was set, so a handler can turn it off here and the next move
    // starts the drag at once.
    Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::PointerMove(const Vector2& screenPosition, int pointerId) {
    PointerEventData& data = Data(pointerId);
    UpdatePointer(data, screenPosition);
    ProcessHover(data, data.pointerCurrentRaycast.gameObject.Get());
    ProcessDrag(data);
}

void EventSystem::PointerUp(const Vector2& screenPosition, int pointerId) {
    PointerEventData& data = Data(pointerId);
    // A release away from the last known position is first played as a move, so hover and drag
    // catch up. pointerPress is read after this, since starting a drag may clear it.
    if (screenPosition != data.position || !data.pressed)
        PointerMove(screenPosition, pointerId);
    if (!data.pressed)
        return;
    GameObject* top = data.pointerCurrentRaycast.gameObject.Get();
    GameObject* press = data.pointerPress.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // The click target is searched upwards from the release point, so pressing a button's label
    // and releasing on its icon still resolves to the same button.
    GameObject* clickTarget = FindHandlerObject<IPointerClickHandler>(top);
    if (press != nullptr && press == clickTarget && data.eligibleForClick) {
        Execute<IPointerClickHandler>(press,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (GameObject* drag = data.pointerDrag.Get(); drag != nullptr && data.dragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.pressed = false;
    data.dragging = false;
    data.eligibleForClick = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    data.pointerDrag.Reset();
}

void EventSystem::Scroll(const Vector2& screenPosition, const Vector2& wheelDelta, int pointerId) {
    PointerEventData& data = Data(pointerId);
    UpdatePointer(data, screenPosition);
    ProcessHover(data, data.pointerCurrentRaycast.gameObject.Get());
    data.scrollDelta = wheelDelta;
    ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.gameObject.Get(),
                                     [&](IScrollHandler& h) { h.OnScroll(data); });
    // The wheel movement belongs to this one event; left in place, later handlers would read it
    // again.
    data.scrollDelta = Vector2::zero;
}

void EventSystem::TextInput(std::string_view utf8) {
    Execute<ITextInputHandler>(selected.Get(), [&](ITextInputHandler& h) { h.OnTextInput(utf8); });
}

void EventSystem::KeyDown(UIKey key) {
    // The form is found before the field hears the key: Return and Escape end its edit and
    // give up the focus.
    // A dialog drawn over the focused field's form takes the keys.
    GameObject* focused = selected.Get();
    Form* form = focused != nullptr ? Form::Of(focused) : nullptr;
    Form* top = Form::Shown(gameObject->Owner());
    if (form == nullptr || (top != nullptr && top->DrawOrder() > form->DrawOrder()))
        form = top;
    Execute<IKeyHandler>(focused, [&](IKeyHandler& h) { h.OnKey(key); });
    // Tested after the field has handled the key, since its handler may have closed the form.
    if (form == nullptr || !form->IsShown())
        return;
    switch (key) {
        case UIKey::Tab:
        case UIKey::TabBackwards:
            // The selection is read anew because the key handler may have changed it.
            form->MoveFocus(selected.Get(), key == UIKey::Tab);
            return;
        case UIKey::Return:
            Form::PressIfReady(form->submit.Get());
            return;
        case UIKey::Escape:
            Form::PressIfReady(form->back.Get());
            return;
        case UIKey::Backspace:
            return;
    }
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    if (selected.Get() == object)
        return;
    GameObject* previous = selected.Get();
    // Stored before the handlers run, so one that asks for the selection sees the new object, and
    // selecting that object again returns early instead of recursing. The old object hears of its
    // loss before the new one hears of its gain.
    selected = object != nullptr ? object->Self() : Handle<GameObject>();
    Execute<IDeselectHandler>(previous, [](IDeselectHandler& h) { h.OnDeselect(); });
    Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

}  // namespace Engine
