/*
 * Keeps flat labels pinned over objects of the 3D world. The container hooks a pass onto the
 * camera manager, so labels are placed from where the cameras ended up that frame. The pass
 * measures each child's distance from the eye, lets its follower component place it, and then
 * reorders the children, because later siblings are drawn on top. A label whose target is gone
 * goes through the same placement code, which ends by destroying it.
 */
#include "Scripts/UI/Ingame/UIWidgets.h"

#include <algorithm>
#include <vector>

#include "Scripts/Presentation/CameraManager.h"

TAVRIN_REGISTER_COMPONENT(UIWidget);
TAVRIN_REGISTER_COMPONENT(UIWidgets);

namespace {
Engine::Camera* ActiveCamera() {
    const CameraManager* cameras = CameraManager::Instance();
    return cameras ? cameras->activeCamera.Get() : nullptr;
}
}  // namespace

void UIWidget::Reflect(Engine::TypeBuilder<UIWidget>& t) {
    t.Field("offset", &UIWidget::offset);
}

void UIWidget::Place(const Engine::Vector3* targetPosition) {
    // Looked up at the first placement rather than at creation, since AddWidget may add the canvas
    // group only after the follower.
    if (!rect) {
        canvasGroup = GetComponent<Engine::CanvasGroup>();
        rect = GetComponent<Engine::RectTransform>();
        if (Engine::Transform* parent = transform->Parent())
            parentPanel = parent->gameObject->GetComponent<Engine::RectTransform>();
    }
    Engine::Camera* active = ActiveCamera();
    camera = active ? active->SelfAs<Engine::Camera>() : Engine::Handle<Engine::Camera>();
    const Engine::GameObject* target = worldTarget.Get();
    // Tested before the camera and the panels, so a widget without a target is removed even when
    // it could not have been placed.
    if (target == nullptr) {
        gameObject->Owner().Destroy(*gameObject);
        return;
    }
    Engine::RectTransform* own = rect.Get();
    const Engine::RectTransform* parent = parentPanel.Get();
    if (active == nullptr || own == nullptr || parent == nullptr)
        return;
    const Engine::Vector3 v = active->WorldToViewportPoint(
        (targetPosition != nullptr ? *targetPosition : target->transform.Position()) + offset);
    const float w = parent->Width();
    const float h = parent->Height();
    // Viewport coordinates run from 0 to 1 from a corner, while this position is counted from the
    // middle of the parent: with a parent 800 wide, v.x of 0.5 gives 0 and v.x of 1 gives 400.
    own->anchoredPosition = {v.x * w - w / 2.0f, v.y * h - h / 2.0f};
    // A point behind the camera still projects to viewport coordinates, so the depth has to be
    // positive as well.
    const bool shown = v.z > 0.0f && v.x > -ViewMargin && v.x < ViewMargin && v.y > -ViewMargin &&
                       v.y < ViewMargin;
    if (Engine::CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = shown ? 1.0f : 0.0f;
        group->interactable = shown;
    }
}

void UIWidgets::Reflect(Engine::TypeBuilder<UIWidgets>& t) {
    t.Field("nametagTemplate", &UIWidgets::nametagTemplate);
}

void UIWidgets::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIWidgets::OnDestroy() {
    // A second container being destroyed must not clear the handle of the one registered.
    if (instance.Get() == this)
        instance = {};
}

void UIWidgets::Start() {
    if (CameraManager* cameras = CameraManager::Instance()) {
        cameraManager = cameras->SelfAs<CameraManager>();
        // Placed once the cameras have moved for the frame.
        Engine::Handle<UIWidgets> self = SelfAs<UIWidgets>();
        // The callback holds a handle, not `this`: it stays with the camera manager and may
        // outlive the container, in which case it does nothing.
        cameras->afterCamerasMoved = [self] {
            if (UIWidgets* widgets = self.Get())
                widgets->UpdateWidgetIndex();
        };
    }
}

Engine::Handle<Engine::GameObject> UIWidgets::AddWidget(
    Engine::GameObject& widgetTemplate, const std::string& name,
    const Engine::Handle<Engine::GameObject>& worldTarget) {
    Engine::Handle<Engine::GameObject> widget =
        gameObject->Owner().Scenes().Instantiate(widgetTemplate, transform);
    if (!widget)
        return widget;
    widget->name = name;
    widget->transform.SetLocalPosition(Engine::Vector3::zero);
    Engine::Handle<UIWidget> follower = widget->GetComponent<UIWidget>();
    if (!follower)
        follower = widget->AddComponent<UIWidget>();
    if (!widget->GetComponent<Engine::CanvasGroup>())
        widget->AddComponent<Engine::CanvasGroup>();
    // Has to be set before the next pass, which would destroy a follower that has no target.
    follower->worldTarget = worldTarget;
    return widget;
}

void UIWidgets::RemoveWidget(const std::string& name) {
    for (int i = 0; i < transform->ChildCount(); ++i) {
        Engine::GameObject& child = *transform->GetChild(i)->gameObject;
        // Only the first child of that name goes; further ones with the same name stay.
        if (child.name == name) {
            gameObject->Owner().Destroy(child);
            return;
        }
    }
    Engine::Log::Error("{} does not exist", name);
}

UIWidget* UIWidgets::WidgetOf(Engine::Transform& child) {
    const std::uint64_t shape = gameObject->Owner().TreeChanges();
    // The map holds raw pointers, so it is emptied whole when the tree changes, before a stale one
    // could be used. The flag covers the first call, when the counter could equal the initial 0.
    if (!widgetsKnown || widgetsAt != shape) {
        widgetsByChild.clear();
        widgetsAt = shape;
        widgetsKnown = true;
    }
    // A child without a follower is stored as null too, which spares searching it again each
    // frame.
    auto [at, added] = widgetsByChild.try_emplace(&child, nullptr);
    if (added)
        at->second = child.gameObject->GetComponent<UIWidget>().Get();
    return at->second;
}

void UIWidgets::UpdateWidgetIndex() {
    const Engine::Camera* active = ActiveCamera();
    if (active == nullptr)
        return;
    struct WidgetDistance {
        Engine::Transform* widget;
        float distance = Unmeasured;
    };
    std::vector<WidgetDistance> records;
    const Engine::Vector3 eye = active->transform->Position();
    for (int i = 0; i < transform->ChildCount(); ++i) {
        Engine::Transform* child = transform->GetChild(i);
        // Starts at Unmeasured, so a child without a follower or a target sorts as the farthest
        // and is drawn beneath the measured ones.
        WidgetDistance record{child};
        if (UIWidget* widget = WidgetOf(*child)) {
            // The target's position is worked out once for both its distance and its place.
            if (const Engine::GameObject* target = widget->worldTarget.Get()) {
                const Engine::Vector3 at = target->transform.Position();
                record.distance = Engine::Vector3::Distance(eye, at);
                widget->Place(&at);
            } else {
                widget->UpdateWidget();
            }
        }
        records.push_back(record);
    }
    // Distances 5, 20 and 1e11 become 1e11, 20, 5. The sort is stable so that widgets equally far
    // away keep their order instead of swapping between frames.
    std::stable_sort(
        records.begin(), records.end(),
        [](const WidgetDistance& a, const WidgetDistance& b) { return a.distance > b.distance; });
    // Widgets already in their place stay: once the ones before are placed, a widget found
    // at its index would only be taken out and put back there.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int index = static_cast<int>(i);
        // With children A, B, C and the wanted order C, A, B, only C is moved: A and B are then
        // already at 1 and 2.
        if (transform->GetChild(index) != records[i].widget)
            records[i].widget->SetSiblingIndex(index);
    }
}
