/*
 * Declares a component that supplies the four layout passes, two measuring and two placing, and
 * inherits its spacing and sizing settings.
 */
#pragma once

#include "engine/UI/HorizontalOrVerticalLayoutGroup.h"

namespace Engine {

// Children left to right, spacing apart.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    TAVRIN_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace Engine
