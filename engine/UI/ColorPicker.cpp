/*
 * Keeps a colour and up to four child sliders in step, in both directions. A colour set from code
 * is stored, written to the sliders silently and then announced; a slider moved by the player
 * makes the picker read the sliders back and announce the result.
 */
#include "engine/UI/ColorPicker.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Transform.h"
#include "engine/UI/Slider.h"

namespace Engine {

void ColorPicker::Reflect(TypeBuilder<ColorPicker>& t) {
    t.Field("color", &ColorPicker::color);
}

Slider* ColorPicker::Channel(const char* name) const {
    Transform* child = transform->Find(name);
    return child != nullptr ? child->gameObject->GetComponent<Slider>().Get() : nullptr;
}

void ColorPicker::Start() {
    // The listener holds a handle, not a bare pointer, so a slider that outlives the picker calls
    // into nothing.
    Handle<ColorPicker> self = SelfAs<ColorPicker>();
    for (const char* name : {"R", "G", "B", "A"}) {
        if (Slider* slider = Channel(name)) {
            slider->onValueChanged.AddListener([self](float) {
                if (self)
                    self->TakeFromSliders();
            });
        }
    }
    ShowOnSliders();
}

void ColorPicker::SetCurrentColor(const Color& value) {
    color = value;
    ShowOnSliders();
    onValueChanged.Invoke(color);
}

void ColorPicker::ShowOnSliders() {
    const float channels[4] = {color.r, color.g, color.b, color.a};
    const char* names[4] = {"R", "G", "B", "A"};
    for (int i = 0; i < 4; ++i) {
        // With notification, setting R would run TakeFromSliders while G, B and A still show the
        // old colour, and announce a mixture.
        if (Slider* slider = Channel(names[i]))
            slider->SetValueWithoutNotify(channels[i]);
    }
}

void ColorPicker::TakeFromSliders() {
    float* channels[4] = {&color.r, &color.g, &color.b, &color.a};
    const char* names[4] = {"R", "G", "B", "A"};
    for (int i = 0; i < 4; ++i) {
        // A channel without a slider keeps its stored value.
        if (Slider* slider = Channel(names[i]))
            *channels[i] = Mathf::Clamp01(slider->value);
    }
    onValueChanged.Invoke(color);
}

TAVRIN_REGISTER_COMPONENT(ColorPicker);

}  // namespace Engine
