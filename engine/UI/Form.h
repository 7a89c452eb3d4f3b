#pragma once

#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"

namespace Engine {

class Button;
class GameObject;
class Runtime;

// The keyboard of a group of fields: Tab moves the focus to the next field below the form
// that takes the keyboard focus, in the order they are laid out (top to bottom, then left to
// right; Shift+Tab goes back, both wrap round), Return presses `submit`, Escape presses
// `back`. A layout names the two buttons, or a screen sets them in code; either may be left
// empty. The event system finds the form of the focused field, or else the one form on show.
class Form : public Component {
    TAVRIN_COMPONENT(Form, Component)
public:
    static void Reflect(TypeBuilder<Form>& t);

    Handle<Button> submit;
    Handle<Button> back;

    // The nearest live form from the object upwards, or nullptr.
    static Form* Of(GameObject* object);
    // The form shown now (active, visible and interactable): of several, the one on the canvas
    // drawn last (a dialog over a screen); nullptr when none is.
    static Form* Shown(Runtime& runtime);
    bool IsShown() const;
    // The sorting order of the canvas the form is drawn on.
    int DrawOrder() const;

    // The fields that take the keyboard focus now, in layout order.
    std::vector<GameObject*> Fields() const;
    // Moves the focus on (or back) from `from` (nullptr: from before the first); false when the
    // form has no field.
    bool MoveFocus(GameObject* from, bool forwards);
    // Presses the button if it is there and interactable.
    static bool PressIfReady(Button* button);
};

}  // namespace Engine
