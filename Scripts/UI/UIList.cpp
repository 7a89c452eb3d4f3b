/*
 * Makes, places, clears and scrolls the rows behind the Build template. A build saves the scroll
 * position, clears the container, then for each present item makes a row at the running position
 * and advances past it, and finally sizes the content. Both Clear and FinishBuild put the content
 * back at its origin, so a caller who wants the earlier position calls RestoreScrollPosition after
 * the build. ScrollTo leaves its target in uiItemScrollTo for LateUpdate and repeats the scroll
 * after a frame.
 */
#include "Scripts/UI/UIList.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Core/Math.h"

using Engine::GameObject;
using Engine::RectTransform;

void UIList::Reflect(Engine::TypeBuilder<UIList>& t) {
    t.Field("listItemTemplate", &UIList::listItemTemplate)
        .Field("container", &UIList::container)
        .Field("offsetTop", &UIList::offsetTop)
        .Field("offsetLeft", &UIList::offsetLeft)
        .Field("offsetBottom", &UIList::offsetBottom)
        .Field("padding", &UIList::padding)
        .Field("buildHorizontal", &UIList::buildHorizontal);
}

void UIList::Awake() {
    LookUpParts();
}

// Fills only empty handles, so repeating it is cheap. Build and the scroll methods call it
// themselves and do not depend on Awake having run.
void UIList::LookUpParts() {
    if (!rectTransform)
        rectTransform = GetComponent<RectTransform>();
    if (!scrollRect)
        scrollRect = GetComponent<Engine::ScrollRect>();
}

float UIList::NormalizedScroll() const {
    const Engine::ScrollRect* scroll = scrollRect.Get();
    return scroll != nullptr ? scroll->VerticalNormalizedPosition() : 1.0f;
}

void UIList::Discard(GameObject& object) {
    object.SetActive(false);
    object.transform.SetParent(nullptr, false);
    object.Owner().Destroy(object);
}

void UIList::Clear() {
    RectTransform* content = container.Get();
    if (content == nullptr) {
        Engine::Log::Error("UIList {} has no container", transform->Path());
        return;
    }
    // A copy: discarding changes the list of children.
    const std::vector<Engine::Transform*> children = content->transform->Children();
    for (Engine::Transform* child : children) {
        // Tagged children survive a rebuild, but their size is not counted in the content height.
        if (!child->gameObject->CompareTag(PersistTag))
            Discard(*child->gameObject);
    }
    content->sizeDelta.y = 0.0f;
    content->anchoredPosition = {0.0f, 0.0f};
}

GameObject* UIList::MakeRow(float x, float y) {
    GameObject* rowTemplate = listItemTemplate.Get();
    RectTransform* content = container.Get();
    if (rowTemplate == nullptr || content == nullptr) {
        Engine::Log::Error("UIList {} needs a row template and a container", transform->Path());
        return nullptr;
    }
    Engine::Handle<GameObject> made =
        gameObject->Owner().Scenes().Instantiate(*rowTemplate, content->transform);
    if (!made)
        return nullptr;
    // Templates are kept hidden in the layouts; their rows are shown.
    made->SetActive(true);
    made->transform.SetLocalPosition(Engine::Vector3::zero);
    made->transform.SetLocalRotation(Engine::Quaternion::identity);
    // Callers count y downwards while anchored positions grow upwards, hence the sign.
    RectTransform::Ensure(*made).anchoredPosition = {x, -y};
    return made.Get();
}

// Build calls this after the decorator, so a row resized there is measured at its final size.
// Stacked rows of height 80 with padding 20 start 100 apart.
float UIList::Advance(RectTransform& row, float& x, float& y) const {
    const Engine::Vector2 size = row.Size();
    if (!buildHorizontal) {
        y += size.y + padding;
    } else {
        const float next = x + size.x + padding;
        // Assumes the next row is as wide as this one. With width 400, rows of 100, padding 20 and
        // no left offset, x runs 0, 120, 240; then 360 + 120 exceeds 400 and the line wraps.
        if (next + size.x + padding > container->sizeDelta.x) {
            x = offsetLeft;
            y += size.y + padding;
        } else {
            x = next;
        }
    }
    // Taken from the row's own position, not from y, so a wrap after the last row adds no empty
    // line.
    return std::fabs(row.anchoredPosition.y) + size.y;
}

void UIList::FinishBuild(float height) {
    RectTransform* content = container.Get();
    if (content == nullptr)
        return;
    // The height already includes offsetTop, since the first row starts there. An empty list gets
    // offsetBottom alone.
    content->sizeDelta.y = height + offsetBottom;
    content->anchoredPosition = {0.0f, 0.0f};
}

// --- Scrolling ----------------------------------------------------------------------

void UIList::ScrollTo(GameObject& row) {
    autoScrollCr = StartRoutine(AutoScrollTo(row.Self()));
}

// The row is held by handle and passed by value, because it may be destroyed during the wait and a
// reference parameter could dangle.
Engine::Routine UIList::AutoScrollTo(Engine::Handle<GameObject> row) {
    uiItemScrollTo = row;
    Engine::NextFrame wait;
    co_await wait;
    // The rows' layout has settled by now; apply the scroll once more.
    if (GameObject* target = row.Get())
        DoScrollToUIItem(*target);
}

void UIList::LateUpdate() {
    if (GameObject* target = uiItemScrollTo.Get()) {
        // Cleared before scrolling, so each request is applied here once.
        uiItemScrollTo = {};
        DoScrollToUIItem(*target);
    } else {
        uiItemScrollTo = {};
    }
}

void UIList::DoScrollToUIItem(GameObject& row) {
    LookUpParts();
    RectTransform* view = rectTransform.Get();
    RectTransform* content = container.Get();
    RectTransform* rowRect = RectTransform::Of(row);
    Engine::ScrollRect* scroll = scrollRect.Get();
    if (view == nullptr || content == nullptr || rowRect == nullptr || scroll == nullptr)
        return;
    const float viewHeight = view->Height();
    const float scrollable = content->Height() - viewHeight;
    // Content that fits the view has nothing to scroll: show its top.
    if (!(scrollable > 0.0f)) {
        scroll->SetVerticalNormalizedPosition(1.0f);
        return;
    }
    // How far the row's bottom edge lies past the view when the content is at its top. A row at
    // -860 with height 40, in a view of 600 and content of 1600, gives 300 of 1000 scrollable, so
    // 0.3 goes into Rcoeff. Rows within the first view give 0.
    const float below = std::max(
        0.0f, std::fabs(rowRect->anchoredPosition.y) + std::fabs(rowRect->Height()) - viewHeight);
    scroll->SetVerticalNormalizedPosition(
        std::clamp(Kelm::Math::Rcoeff(below / scrollable), 0.0f, 1.0f));
}

void UIList::ScrollToStart() {
    LookUpParts();
    if (Engine::ScrollRect* scroll = scrollRect.Get()) {
        // Stops any leftover motion first, so that it does not carry the content away from the
        // position set next.
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(1.0f);
    }
}

void UIList::ScrollToEnd() {
    LookUpParts();
    if (Engine::ScrollRect* scroll = scrollRect.Get()) {
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(0.0f);
    }
}

void UIList::RestoreScrollPosition() {
    LookUpParts();
    if (Engine::ScrollRect* scroll = scrollRect.Get()) {
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(lastNormalizedScroll);
    }
}

// An unset container still adds an entry, with a null object, whereas an unset row template adds
// none.
std::vector<ScreenPath> UIList::RequiredPaths(const UIList& list) {
    std::vector<ScreenPath> paths{Requires<Engine::ScrollRect>("")};
    if (const RectTransform* content = list.container.Get())
        paths.push_back(Requires<RectTransform>("", content->gameObject));
    else
        paths.push_back(ScreenPath{"(container)", &RectTransform::StaticType(), nullptr});
    if (const GameObject* row = list.listItemTemplate.Get())
        paths.push_back(Requires<RectTransform>("", row));
    return paths;
}

TAVRIN_REGISTER_COMPONENT(UIList);
TAVRIN_SCREEN_CONTRACT(UIList);
