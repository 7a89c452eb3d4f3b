#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/Math/Vector3.h"
#include "engine/Render/Camera.h"
#include "engine/UI/UI.h"

class CameraManager;

// A 2D label that follows an object of the 3D world through the active camera. It holds its
// target by handle: once the target is gone the widget destroys itself, never reading it.
class UIWidget : public Engine::Component {
    TAVRIN_COMPONENT(UIWidget, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIWidget>& t);
    // Shown while the target's viewport point lies within this of the view on both axes.
    static constexpr float ViewMargin = 1.5f;

    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Engine::RectTransform> parentPanel;
    Engine::Handle<Engine::RectTransform> rect;
    Engine::Handle<Engine::Camera> camera;  // the active camera at the last placement
    Engine::Handle<Engine::GameObject> worldTarget;
    Engine::Vector3 offset;  // added to the target's position

    // Places the widget where the active camera sees its target.
    void UpdateWidget() { Place(nullptr); }

private:
    friend class UIWidgets;
    // The same, with the target's position when the caller has it already.
    void Place(const Engine::Vector3* targetPosition);
};

// The container of the screen widgets. Once a frame, after the cameras have moved, it places
// every widget and orders them so that nearer ones are drawn over farther ones.
class UIWidgets : public Engine::Component {
    TAVRIN_COMPONENT(UIWidgets, Engine::Component)
public:
    static constexpr float Unmeasured = 1e11f;  // the distance of a widget without a target

    static void Reflect(Engine::TypeBuilder<UIWidgets>& t);
    static UIWidgets* Instance() { return instance.Get(); }

    Engine::Handle<CameraManager> cameraManager;
    // The riders' name tag, kept hidden in the layout.
    Engine::Handle<Engine::GameObject> nametagTemplate;

    // A copy of the template named `name`, under the container, following `worldTarget`.
    Engine::Handle<Engine::GameObject> AddWidget(
        Engine::GameObject& widgetTemplate, const std::string& name,
        const Engine::Handle<Engine::GameObject>& worldTarget);
    // Destroys the container's child of that name; a name no child has is logged.
    void RemoveWidget(const std::string& name);
    void RemoveWidget(const Engine::GameObject& widget) { RemoveWidget(widget.name); }
    // Places every widget and orders them, farthest first.
    void UpdateWidgetIndex();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<UIWidgets> instance;
    // The follower on each child, found again only when the object tree changes shape: the
    // children are reordered every frame, but that changes no shape.
    UIWidget* WidgetOf(Engine::Transform& child);
    std::unordered_map<const Engine::Transform*, UIWidget*> widgetsByChild;
    std::uint64_t widgetsAt = 0;
    bool widgetsKnown = false;
};
