/*
 * Passes pointer down and up on at once, each first as a named message to target and then as an
 * event for code listeners. Both handlers ask Reacts at that moment, so a button disabled during a
 * press gives the press without its release.
 */
#include "Scripts/UI/UISensitiveButton.h"

#include <any>

void UISensitiveButton::Reflect(Engine::TypeBuilder<UISensitiveButton>& t) {
    t.Field("target", &UISensitiveButton::target)
        .Field("pressMessage", &UISensitiveButton::pressMessage)
        .Field("pressArgument", &UISensitiveButton::pressArgument)
        .Field("releaseMessage", &UISensitiveButton::releaseMessage);
}

void UISensitiveButton::Start() {
    button = GetComponent<Engine::Button>();
}

bool UISensitiveButton::Reacts() const {
    const Engine::Button* own = button.Get();
    return own == nullptr || own->IsInteractable();
}

void UISensitiveButton::Send(const std::string& message,
                             const std::optional<std::string>& argument) const {
    Engine::GameObject* to = target.Get();
    if (message.empty() || to == nullptr)
        return;
    // No argument travels as an empty std::any, so a receiver can tell it from an argument that is
    // an empty string.
    to->SendMessage(message, argument ? std::any(*argument) : std::any(),
                    Engine::SendMessageOptions::RequireReceiver);
}

void UISensitiveButton::OnPointerDown(Engine::PointerEventData&) {
    if (!Reacts())
        return;
    Send(pressMessage, pressArgument);
    onClickEvent.Invoke();
}

void UISensitiveButton::OnPointerUp(Engine::PointerEventData&) {
    if (!Reacts())
        return;
    Send(releaseMessage, std::nullopt);
    onReleaseEvent.Invoke();
}

TAVRIN_REGISTER_COMPONENT(UISensitiveButton);
