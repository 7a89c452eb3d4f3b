#pragma once

#include <optional>
#include <string>

#include "engine/Core/GameObject.h"
#include "engine/UI/Selectable.h"
#include "engine/UI/UIEvent.h"

namespace Engine {

// A push button. A click (press and release on it, no drag) while interactable raises
// onClick. A layout may bind the click to a named message: onClickMessage is sent to the
// object onClickTarget, with onClickArgument (a text) when given; the binding runs before the
// listeners added in code. A receiver is required, so a miswired layout is logged.
class Button : public Selectable, public IPointerClickHandler {
    TAVRIN_COMPONENT(Button, Selectable)
public:
    static void Reflect(TypeBuilder<Button>& t);

    std::string onClickMessage;
    std::optional<std::string> onClickArgument;
    Handle<GameObject> onClickTarget;

    UIEvent<> onClick;
    UIEvent<> onPress;    // the pointer went down on the button
    UIEvent<> onRelease;  // the pointer that pressed it went up

    // Clicks the button as the player would, if it is interactable; false when it is not.
    bool Press();

    void OnPointerClick(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

private:
    void SendBoundMessage();
    bool pressedHere = false;
};

}  // namespace Engine
