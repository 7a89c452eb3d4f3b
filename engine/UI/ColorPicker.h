#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Color.h"
#include "engine/UI/UIEvent.h"

namespace Engine {

class Slider;

// A colour chooser control: it holds a colour and, when its object has child sliders named
// "R", "G", "B" (and "A"), shows the colour on them and takes the colour from them as the
// player moves them (each 0..1).
class ColorPicker : public Component {
    TAVRIN_COMPONENT(ColorPicker, Component)
public:
    static void Reflect(TypeBuilder<ColorPicker>& t);

    UIEvent<Color> onValueChanged;

    const Color& CurrentColor() const { return color; }
    void SetCurrentColor(const Color& value);

protected:
    void Start() override;

private:
    Slider* Channel(const char* name) const;
    void ShowOnSliders();
    void TakeFromSliders();

    Color color = Color::white;
};

}  // namespace Engine
