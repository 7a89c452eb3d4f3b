/*
 * Decides which form the keyboard belongs to and moves the selection among its widgets. Of climbs
 * from an object to the form around it, while Shown searches the runtime's forms for the topmost
 * visible one. MoveFocus collects the fields anew on each call, so a widget that was hidden,
 * disabled or moved is taken into account at the next key press without any cached order to
 * refresh.
 */
#include "engine/UI/Form.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/HandleCodec.h"
#include "engine/Core/Runtime.h"
#include "engine/UI/Button.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/EventSystem.h"
#include "engine/UI/RectTransform.h"
#include "engine/UI/Selectable.h"

namespace Engine {

void Form::Reflect(TypeBuilder<Form>& t) {
    t.Field("submit", &Form::submit).Field("back", &Form::back);
}
TAVRIN_REGISTER_COMPONENT(Form);

Form* Form::Of(GameObject* object) {
    for (GameObject* o = object; o != nullptr;
         o = o->transform.Parent() ? o->transform.Parent()->gameObject : nullptr) {
        // An inactive or disabled form does not end the search; the climb goes on to an outer one.
        if (Handle<Form> form = o->GetComponent<Form>(); form && form->IsActiveAndEnabled())
            return form.Get();
    }
    return nullptr;
}

bool Form::IsShown() const {
    return IsActiveAndEnabled() && CanvasGroup::EffectiveAlphaOf(*gameObject) > 0.0f &&
           CanvasGroup::EffectiveInteractableOf(*gameObject);
}

int Form::DrawOrder() const {
    const Canvas* canvas = Canvas::RootOf(*gameObject);
    return canvas != nullptr ? canvas->SortingOrder() : 0;
}

Form* Form::Shown(Runtime& runtime) {
    // A dialog over a screen takes the keys: the form on the canvas drawn last wins.
    Form* shown = nullptr;
    int shownOrder = 0;
    for (const Handle<Form>& form : runtime.FindObjectsOfType<Form>(false)) {
        if (!form || !form->IsShown())
            continue;
        const int order = form->DrawOrder();
        // On equal orders the form later in the runtime's list replaces the earlier one.
        if (shown == nullptr || order >= shownOrder) {
            shown = form.Get();
            shownOrder = order;
        }
    }
    return shown;
}

std::vector<GameObject*> Form::Fields() const {
    struct Placed {
        GameObject* object;
        Rect rect;
    };
    std::vector<Placed> placed;
    for (const Handle<Selectable>& widget :
         gameObject->GetComponentsInChildren<Selectable>(false)) {
        // Group alpha is checked as well as interactability, so Tab does not stop on a widget that
        // is faded out.
        if (!widget || !widget->IsInteractable() ||
            !EventSystem::HasHandler<ISelectHandler>(*widget->gameObject) ||
            CanvasGroup::EffectiveAlphaOf(*widget->gameObject) <= 0.0f)
            continue;
        placed.push_back({widget->gameObject, RectTransform::CanvasRectOf(*widget->gameObject)});
    }
    // Rows from the top (canvas y grows upwards); a row is fields whose middles are within
    // half the smaller height of each other; left to right within a row.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        const float ay = a.rect.center().y, by = b.rect.center().y;
        const float tolerance = 0.5f * std::min(a.rect.height, b.rect.height);
        if (std::abs(ay - by) > tolerance)
            return ay > by;
        return a.rect.x < b.rect.x;
    });
    std::vector<GameObject*> fields;
    for (const Placed& p : placed)
        fields.push_back(p.object);
    return fields;
}

bool Form::MoveFocus(GameObject* from, bool forwards) {
    std::vector<GameObject*> fields = Fields();
    EventSystem* events = EventSystem::Current();
    // The empty case has to leave here: the code below takes a remainder by the field count and
    // subtracts one from it.
    if (fields.empty() || events == nullptr)
        return false;
    auto at = std::find(fields.begin(), fields.end(), from);
    std::size_t next = 0;
    // Reached for nullptr and also for an object that is not among the current fields, such as one
    // just disabled; focus then enters at the near end for the direction.
    if (at == fields.end()) {
        next = forwards ? 0 : fields.size() - 1;
    } else {
        std::size_t index = static_cast<std::size_t>(at - fields.begin());
        // The size is added before taking one off because the index is unsigned: going back from 0
        // among 4 fields gives (0 + 4 - 1) % 4 = 3.
        next = forwards ? (index + 1) % fields.size() : (index + fields.size() - 1) % fields.size();
    }
    events->SetSelectedGameObject(fields[next]);
    return true;
}

bool Form::PressIfReady(Button* button) {
    // Press runs only once both checks have passed, and its own result is what the caller gets.
    return button != nullptr && button->IsInteractable() && button->Press();
}

}  // namespace Engine
