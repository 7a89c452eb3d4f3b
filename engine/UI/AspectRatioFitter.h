#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/UI/LayoutInterfaces.h"

namespace Engine {

// Keeps its own rectangle at a width / height ratio: one side follows the other, or the
// rectangle fits inside (or covers) its parent's.
class AspectRatioFitter : public Component, public ILayoutController {
    TAVRIN_COMPONENT(AspectRatioFitter, Component)
public:
    enum class AspectMode {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4
    };

    static void Reflect(TypeBuilder<AspectRatioFitter>& t);

    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1.0f;  // width / height

    // Sets the ratio (a ratio that is not positive and finite is ignored) and applies it.
    void SetAspectRatio(float ratio);

    void SetLayoutHorizontal() override { Apply(0); }
    void SetLayoutVertical() override { Apply(1); }
    bool ControlsSelf() const override { return true; }

private:
    void Apply(int axis);
};

}  // namespace Engine
