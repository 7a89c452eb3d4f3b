/*
 * Collects the graphics under a screen point by walking each canvas that sorts on its own, then
 * orders the hits from top to bottom. A nested canvas without its own sorting is covered by the
 * walk of the canvas above it and shares its sorting order and depth count. All walks append to
 * one list, and the final sort compares canvases before depths, because depth restarts at 0 in
 * each walk.
 */
#include "engine/UI/UIRaycaster.h"

#include <algorithm>

#include "engine/Core/Runtime.h"
#include "engine/UI/Canvas.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/Graphic.h"

namespace Engine {

namespace {

// The state of one canvas walk. Visit goes parent first, then children in order, so depth rises in
// draw order.
struct Walk {
    const Canvas& sortRoot;
    Vector2 screen;
    Vector2 canvasPoint;
    int canvasIndex;
    int depth = 0;
    std::vector<RaycastResult>& out;

    void Visit(const GameObject& object) {
        if (!object.ActiveInHierarchy())
            return;
        // The walk starts on sortRoot itself, which must be exempt here or a canvas with
        // overrideSorting would end its own walk at once.
        if (Canvas* own = object.GetComponent<Canvas>().Get(); own != nullptr && own != &sortRoot) {
            // A disabled canvas draws nothing; one that sorts itself is walked on its own.
            if (!own->Enabled() || own->overrideSorting)
                return;
        }
        for (const Handle<Graphic>& graphic : object.GetComponents<Graphic>()) {
            if (!graphic->IsActiveAndEnabled())
                continue;
            // Counted before the raycast tests, so depth is the place in draw order among enabled
            // graphics, whether or not they are hit. For a panel at 0 and its button at 1, the
            // button sorts first.
            int at = depth++;
            if (!graphic->raycastTarget || !CanvasGroup::EffectiveBlocksRaycastsOf(object))
                continue;
            if (!graphic->Raycast(canvasPoint))
                continue;
            RaycastResult hit;
            hit.gameObject = const_cast<GameObject&>(object).Self();
            hit.graphic = graphic;
            hit.sortingOrder = sortRoot.SortingOrder();
            hit.canvasIndex = canvasIndex;
            hit.depth = at;
            hit.screenPosition = screen;
            hit.canvasPosition = canvasPoint;
            out.push_back(hit);
        }
        for (Transform* child : object.transform.Children())
            Visit(*child->gameObject);
    }
};

}  // namespace

std::vector<RaycastResult> UIRaycaster::RaycastAll(const Runtime& runtime,
                                                   const Vector2& screenPosition) {
    std::vector<RaycastResult> hits;
    int canvasIndex = 0;
    for (const Handle<Canvas>& handle : runtime.FindObjectsOfType<Canvas>()) {
        Canvas* canvas = handle.Get();
        // Advances for skipped canvases too; the index is just compared, so gaps do no harm.
        ++canvasIndex;
        if (canvas == nullptr || !canvas->IsActiveAndEnabled())
            continue;
        if (!canvas->IsRootCanvas() && !canvas->overrideSorting)
            continue;
        // Inside a disabled canvas, a nested one draws nothing either.
        bool hidden = false;
        // Goes all the way up, since a disabled canvas at any level hides this one.
        for (Transform* t = canvas->transform->Parent(); t != nullptr; t = t->Parent()) {
            if (Canvas* above = t->gameObject->GetComponent<Canvas>().Get())
                hidden = hidden || !above->Enabled();
        }
        if (hidden)
            continue;
        // Graphics are tested in canvas units: screen point (400, 300) at scale 2 becomes (200,
        // 150).
        Vector2 canvasPoint = screenPosition / canvas->ScaleFactor();
        Walk walk{*canvas, screenPosition, canvasPoint, canvasIndex, 0, hits};
        walk.Visit(*canvas->gameObject);
    }
    // Each key sorts descending, so the first result is the topmost graphic.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder > b.sortingOrder;
        if (a.canvasIndex != b.canvasIndex)
            return a.canvasIndex > b.canvasIndex;
        return a.depth > b.depth;
    });
    return hits;
}

}  // namespace Engine
