#pragma once

#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Reacts to the press itself rather than to a completed click: pointer down raises
// onClickEvent, pointer up onReleaseEvent, each only while the button on the same object (if
// any) is interactable. A layout may bind either to a named message sent to `target`.
class UISensitiveButton : public Engine::Component,
                          public Engine::IPointerDownHandler,
                          public Engine::IPointerUpHandler {
    TAVRIN_COMPONENT(UISensitiveButton, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISensitiveButton>& t);

    Engine::Handle<Engine::Button> button;
    Engine::UIEvent<> onClickEvent;
    Engine::UIEvent<> onReleaseEvent;
    Engine::Handle<Engine::GameObject> target;
    std::string pressMessage;
    std::optional<std::string> pressArgument;
    std::string releaseMessage;

    void OnPointerDown(Engine::PointerEventData& data) override;
    void OnPointerUp(Engine::PointerEventData& data) override;

protected:
    void Start() override;

private:
    bool Reacts() const;
    void Send(const std::string& message, const std::optional<std::string>& argument) const;
};
