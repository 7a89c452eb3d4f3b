/*
 * Finds a canvas's place among its ancestors and derives scale, size, sorting order and layout
 * updates from it. ParentCanvas is the base of these queries: nested canvases pass scale questions
 * upwards, and sorting questions too unless they override, while the root answers from its own
 * fields. Each root queues one layout rebuild per LateUpdate, and ForceUpdate runs the same
 * rebuild at once.
 */
#include "engine/UI/Canvas.h"

#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"
#include "engine/UI/LayoutRebuilder.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("pixelSize", &Canvas::pixelSize);
}
TAVRIN_REGISTER_COMPONENT(Canvas);

Canvas* Canvas::ParentCanvas() const {
    // The walk up the tree is repeated only when the owner's TreeChanges value differs from the
    // one stored with the result. A null result is cached too, which is why parentKnown exists
    // beside the pointer.
    const std::uint64_t shape = gameObject->Owner().TreeChanges();
    if (parentKnown && parentTreeAt == shape)
        return parentCanvas;
    parentCanvas = nullptr;
    for (Transform* t = transform->Parent(); t != nullptr && parentCanvas == nullptr;
         t = t->Parent())
        parentCanvas = t->gameObject->GetComponent<Canvas>().Get();
    parentTreeAt = shape;
    parentKnown = true;
    return parentCanvas;
}

float Canvas::ScaleFactor() const {
    if (!IsRootCanvas())
        return ParentCanvas()->ScaleFactor();
    float factor = scaleFactor;
    if (scaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0.0f &&
        referenceResolution.y > 0.0f && pixelSize.x > 0.0f && pixelSize.y > 0.0f) {
        // Blending logarithms treats doubling and halving evenly. For a 3840 x 1080 screen, a 1920
        // x 1080 reference and match 0.5, the logs are 1 and 0, the blend is 0.5 and the factor is
        // about 1.41.
        float logWidth = std::log2(pixelSize.x / referenceResolution.x);
        float logHeight = std::log2(pixelSize.y / referenceResolution.y);
        float match = Mathf::Clamp01(matchWidthOrHeight);
        factor = std::exp2(logWidth + (logHeight - logWidth) * match);
    }
    // Falls back to 1 for a zero, negative or non-finite factor, which keeps the division in
    // CanvasSize valid.
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

Vector2 Canvas::CanvasSize() const {
    const Canvas* root = this;
    while (const Canvas* parent = root->ParentCanvas())
        root = parent;
    return Vector2(std::max(0.0f, root->pixelSize.x), std::max(0.0f, root->pixelSize.y)) /
           root->ScaleFactor();
}

bool Canvas::IsRootCanvas() const {
    return ParentCanvas() == nullptr;
}

Canvas& Canvas::RootCanvas() {
    Canvas* root = this;
    while (Canvas* parent = root->ParentCanvas())
        root = parent;
    return *root;
}

int Canvas::SortingOrder() const {
    Canvas* parent = ParentCanvas();
    // An overriding canvas ends the climb, so canvases nested in it inherit its order and not the
    // root's.
    if (parent == nullptr || overrideSorting)
        return sortingOrder;
    return parent->SortingOrder();
}

void Canvas::ForceUpdate() {
    if (RectTransform* rect = RectTransform::Of(*gameObject))
        LayoutRebuilder::Rebuild(*rect, layoutTree);
}

Canvas* Canvas::RootOf(const GameObject& object) {
    Canvas* found = nullptr;
    for (const Transform* t = &object.transform; t != nullptr; t = t->Parent()) {
        // Keeps overwriting the result on the way up, so the topmost canvas wins, not the nearest.
        if (Canvas* c = t->gameObject->GetComponent<Canvas>().Get())
            found = c;
    }
    return found;
}

void Canvas::ForceUpdateCanvases() {
    if (!Runtime::HasCurrent())
        return;
    for (const Handle<Canvas>& canvas : Runtime::Current().FindObjectsOfType<Canvas>()) {
        if (canvas && canvas->IsRootCanvas())
            canvas->ForceUpdate();
    }
}

void Canvas::LateUpdate() {
    if (!IsRootCanvas())
        return;
    // The queued call holds a handle instead of this, and looks it up again because the canvas may
    // be destroyed or disabled before the frame ends.
    Handle<Canvas> self = SelfAs<Canvas>();
    gameObject->Owner().AtEndOfFrame([self] {
        if (Canvas* canvas = self.Get(); canvas != nullptr && canvas->IsActiveAndEnabled())
            canvas->ForceUpdate();
    });
}

}  // namespace Engine
