#pragma once

#include <any>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"
#include "engine/Core/Messages.h"

namespace Engine {

class GameObject;
class Transform;
class Routine;
class RoutineHandle;

// A behaviour attached to a game object. The engine calls, each on the main thread:
//   Awake      once, when the object is first active in the hierarchy (enabled or not);
//   OnEnable   each time the component becomes live (object active and component enabled);
//   Start      once, before the first per-frame call, at the start phase of a frame;
//   FixedUpdate, Update, LateUpdate  while live and started;
//   OnDisable  each time it stops being live, and before OnDestroy;
//   OnDestroy  once, at the end of the frame in which it (or its object) was destroyed,
//              if Awake ran.
// An exception thrown by any of these is logged; the frame goes on.
class Component : public Destroyable, public std::enable_shared_from_this<Component> {
public:
    using BaseClass = void;
    static const ComponentType& StaticType();
    virtual const ComponentType& Type() const { return StaticType(); }

    Component() = default;
    ~Component() override = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The owner and its transform; set before Awake, valid for the component's life.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // True while the object is active in the hierarchy and the component enabled.
    bool IsActiveAndEnabled() const;

    template <typename T>
    Handle<T> GetComponent() const;
    template <typename T>
    Handle<T> GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<Handle<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    Handle<T> GetComponentInParent() const;

    Handle<Component> Self() { return Handle<Component>(shared_from_this()); }
    template <typename T>
    Handle<T> SelfAs() {
        return Handle<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

    // Named messages to this component's object (or its tree).
    int SendMessage(std::string_view message, const std::any& argument = {},
                    SendMessageOptions options = SendMessageOptions::DontRequireReceiver) const;
    int BroadcastMessage(
        std::string_view message, const std::any& argument = {},
        SendMessageOptions options = SendMessageOptions::DontRequireReceiver) const;

    // Starts a routine owned by this component: it runs at once up to its first wait and is
    // then resumed by the engine; it dies with the component or when the object deactivates.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // After LateUpdate: the place to ask the runtime's ImmediateGui for controls.
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Runtime;
    friend class GameObject;
    friend class SceneLoader;
    bool enabled = true;
    bool awoken = false;
    bool live = false;  // OnEnable has run and OnDisable not since
    bool started = false;
    bool startQueued = false;
};

// True when T declares its own run-time type (TAVRIN_COMPONENT in its body), so that
// T::StaticType() describes T and not a base of it: the member's pointer type names the class
// that declares it.
template <typename T>
concept DeclaresComponentType = std::is_base_of_v<Component, T> && requires {
    requires std::is_same_v<decltype(&T::Type), const ComponentType& (T::*)() const>;
};

// The component as a T, or nullptr when it is none. A class with its own run-time type is
// found on the component's chain of types, which names each base class that has one; others
// (interfaces, classes without the type macro) take the language's cast.
template <typename T>
std::shared_ptr<T> ComponentAs(const std::shared_ptr<Component>& component) {
    if constexpr (DeclaresComponentType<T>) {
        const bool is = component->Type().IsA(T::StaticType());
#ifndef NDEBUG
        if (is != (std::dynamic_pointer_cast<T>(component) != nullptr))
            throw std::logic_error("the type chain of " + component->Type().Name() +
                                   " disagrees with its class: check its TAVRIN_COMPONENT base");
#endif
        return is ? std::static_pointer_cast<T>(component) : nullptr;
    } else {
        return std::dynamic_pointer_cast<T>(component);
    }
}

}  // namespace Engine
