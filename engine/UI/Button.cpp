/*
 * Turns pointer events into button events. A left click goes through Press, which sends the bound
 * message and then raises onClick, while down and up events raise onPress and onRelease as a pair
 * tied together by pressedHere.
 */
#include "engine/UI/Button.h"

#include "engine/Core/HandleCodec.h"
#include "engine/Core/Log.h"
#include "engine/UI/PointerEventData.h"

namespace Engine {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("onClickMessage", &Button::onClickMessage)
        .Field("onClickArgument", &Button::onClickArgument)
        .Field("onClickTarget", &Button::onClickTarget);
}
TAVRIN_REGISTER_COMPONENT(Button);

bool Button::Press() {
    if (!IsInteractable())
        return false;
    SendBoundMessage();
    onClick.Invoke();
    return true;
}

void Button::SendBoundMessage() {
    if (onClickMessage.empty())
        return;
    GameObject* target = onClickTarget.Get();
    if (target == nullptr) {
        Log::Error("Button {} sends {} but has no target", transform->Path(), onClickMessage);
        return;
    }
    // Stays an empty std::any when no argument is bound, which differs from passing an empty text.
    std::any argument;
    if (onClickArgument)
        argument = *onClickArgument;
    target->SendMessage(onClickMessage, argument, SendMessageOptions::RequireReceiver);
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left)
        return;
    Press();
}

void Button::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    pressedHere = data.button == PointerButton::Left && IsInteractable();
    if (pressedHere)
        onPress.Invoke();
}

void Button::OnPointerUp(PointerEventData& data) {
    Selectable::OnPointerUp(data);
    // Interactability is not asked again, so a button disabled while held still raises onRelease.
    // Releasing another mouse button leaves the press pending.
    if (pressedHere && data.button == PointerButton::Left) {
        pressedHere = false;
        onRelease.Invoke();
    }
}

}  // namespace Engine
