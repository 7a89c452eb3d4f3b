/*
 * Declares the vertical form of the shared layout group by overriding its four layout steps, one
 * calculation and one placement for each axis.
 */
#pragma once

#include "engine/UI/HorizontalOrVerticalLayoutGroup.h"

namespace Engine {

// Children top to bottom, spacing apart.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    TAVRIN_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace Engine
