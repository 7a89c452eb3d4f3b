#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/UI/LayoutInterfaces.h"

namespace Engine {

// Sizes its own rectangle from its layout sizes (a text's measured size, a layout group's
// content), keeping the anchors.
class ContentSizeFitter : public Component, public ILayoutController {
    TAVRIN_COMPONENT(ContentSizeFitter, Component)
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    static void Reflect(TypeBuilder<ContentSizeFitter>& t);

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { FitAlongAxis(0); }
    void SetLayoutVertical() override { FitAlongAxis(1); }
    bool ControlsSelf() const override { return true; }

private:
    void FitAlongAxis(int axis);
};

}  // namespace Engine
