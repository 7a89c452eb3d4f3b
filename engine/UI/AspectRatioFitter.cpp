/*
 * Sizes a rectangle to a width / height ratio, one axis per call: axis 0 sets the width and axis 1
 * the height. The layout callbacks and SetAspectRatio both end in Apply, which picks the size by
 * mode.
 */
#include "engine/UI/AspectRatioFitter.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void AspectRatioFitter::Reflect(TypeBuilder<AspectRatioFitter>& t) {
    t.Field("aspectMode", &AspectRatioFitter::aspectMode)
        .Field("aspectRatio", &AspectRatioFitter::aspectRatio);
}
TAVRIN_REGISTER_COMPONENT(AspectRatioFitter);

void AspectRatioFitter::SetAspectRatio(float ratio) {
    // The negated comparison also rejects NaN, which would pass a plain "ratio <= 0" test.
    if (!(ratio > 0.0f) || !std::isfinite(ratio)) {
        return;
    }
    aspectRatio = ratio;
    Apply(0);
    Apply(1);
}

void AspectRatioFitter::Apply(int axis) {
    RectTransform* own = RectTransform::Of(*gameObject);
    if (own == nullptr || !(aspectRatio > 0.0f)) {
        return;
    }
    const auto along = static_cast<RectTransform::Axis>(axis);
    switch (aspectMode) {
        case AspectMode::None:
            return;
        case AspectMode::WidthControlsHeight:
            if (axis == 1) {
                own->SetSizeWithCurrentAnchors(along, own->Width() / aspectRatio);
            }
            return;
        case AspectMode::HeightControlsWidth:
            if (axis == 0) {
                own->SetSizeWithCurrentAnchors(along, own->Height() * aspectRatio);
            }
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            // Both sides are worked out on each pass, but only the requested axis is written. For
            // a 200 x 100 parent and ratio 1, byWidth is 200: FitInParent finds that too tall and
            // gives 100 x 100, while EnvelopeParent lets the width fill and gives 200 x 200.
            const Rect parent = own->ParentLocalRect();
            const float byWidth = parent.width / aspectRatio;  // height when the width fills
            const bool widthFills = aspectMode == AspectMode::FitInParent
                                        ? byWidth <= parent.height
                                        : byWidth >= parent.height;
            const float width = widthFills ? parent.width : parent.height * aspectRatio;
            const float height = widthFills ? byWidth : parent.height;
            own->SetSizeWithCurrentAnchors(along, axis == 0 ? width : height);
            return;
        }
    }
}

}  // namespace Engine
