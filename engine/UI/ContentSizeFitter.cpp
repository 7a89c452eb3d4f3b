/*
 * Resizes the object's own rectangle to its minimum or preferred layout size, one axis at a time.
 * The layout pass enters through the two setters in the header, which pass 0 for horizontal and 1
 * for vertical.
 */
#include "engine/UI/ContentSizeFitter.h"

#include "engine/Core/GameObject.h"
#include "engine/UI/LayoutUtility.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& t) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
}
TAVRIN_REGISTER_COMPONENT(ContentSizeFitter);

void ContentSizeFitter::FitAlongAxis(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    RectTransform* own = RectTransform::Of(*gameObject);
    if (mode == FitMode::Unconstrained || own == nullptr)
        return;
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*gameObject, axis)
                                          : LayoutUtility::GetPreferredSize(*gameObject, axis);
    // The cast relies on RectTransform::Axis using the same numbering, 0 and 1.
    own->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace Engine
