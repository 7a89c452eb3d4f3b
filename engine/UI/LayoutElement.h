#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/UI/LayoutInterfaces.h"

namespace Engine {

// Sizes an object asks of the layout group above it, overriding what its other components
// say (values below 0 are not set). ignoreLayout leaves the object out of its parent's group.
class LayoutElement : public Component, public ILayoutElement {
    TAVRIN_COMPONENT(LayoutElement, Component)
public:
    static void Reflect(TypeBuilder<LayoutElement>& t);

    bool ignoreLayout = false;
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
    int layoutPriority = 1;

    float MinWidth() const override { return minWidth; }
    float PreferredWidth() const override { return preferredWidth; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleHeight() const override { return flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
};

}  // namespace Engine
