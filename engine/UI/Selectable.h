#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"
#include "engine/UI/ColorBlock.h"
#include "engine/UI/EventHandlers.h"

namespace Engine {

class Graphic;

// Base of the widgets the player operates (buttons, toggles, sliders, dropdowns, fields):
// an interactable flag combined with the canvas groups above, and the state tint of a target
// graphic (hovered, pressed, disabled).
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
    TAVRIN_COMPONENT(Selectable, Component)
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

    static void Reflect(TypeBuilder<Selectable>& t);

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Handle<Graphic> targetGraphic;

    // interactable, live, and every canvas group above allows interaction.
    bool IsInteractable() const;
    SelectionState CurrentSelectionState() const;
    // The tint the target graphic shows now (white without a tint transition).
    Color TintColor() const;
    bool IsPointerInside() const { return pointerInside; }
    bool IsPointerDown() const { return pointerDown; }

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    bool pointerInside = false;
    bool pointerDown = false;
};

}  // namespace Engine
