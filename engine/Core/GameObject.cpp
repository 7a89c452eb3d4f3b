/*
 * Keeps each object's activeInHierarchy in step with its own flag and its parent's, and turns
 * changes into Awake, OnEnable and OnDisable calls on its components. Attach makes the opening
 * calls for a component added to an active object, unless the object is still being built.
 * Messages pass through Deliver, which finds handlers by component type and counts them. Callbacks
 * and handlers can alter the objects being walked, so the loops that run them use indices, shared
 * pointers, handles or copied lists.
 */
#include "engine/Core/GameObject.h"

#include "engine/Core/Log.h"
#include "engine/Core/Runtime.h"

namespace Engine {

GameObject::GameObject(Runtime& runtime, std::string name, std::uint64_t id)
    : name(std::move(name)), layer(runtime), runtime(runtime), id(id) {}

GameObject::~GameObject() = default;

// Only the root's sceneId is read, so a child moved under another root reports that root's scene
// without any update of its own.
int GameObject::SceneId() const {
    const Transform* root = &transform;
    while (root->Parent() != nullptr)
        root = root->Parent();
    return root->gameObject->sceneId;
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value)
        return;
    activeSelf = value;
    runtime.NoteTreeChanged();
    // Under an inactive parent, SetActive(true) stores the flag but activeInHierarchy stays false;
    // the callbacks wait until the parent becomes active.
    RefreshActiveInHierarchy();
}

void GameObject::OnParentChanged() {
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform.Parent();
    // The parent's stored flag is trusted instead of walking to the root, so a parent must be
    // refreshed before its children.
    bool now = activeSelf && (parent == nullptr || parent->gameObject->activeInHierarchy);
    if (now != activeInHierarchy) {
        activeInHierarchy = now;
        if (!buildingSuspended) {
            // Callbacks may add components, so the size is read again on each pass and the shared
            // pointer keeps the current one alive. One added meanwhile may already have been woken
            // by Attach; awoken and live stop a second call.
            for (std::size_t i = 0; i < components.size(); ++i) {
                std::shared_ptr<Component> c = components[i];
                if (c->IsDestroyed())
                    continue;
                if (now) {
                    if (!c->awoken) {
                        // Set before the call, so a nested refresh started from Awake does not run
                        // Awake again.
                        c->awoken = true;
                        Runtime::Guard("Awake", *c, &Component::Awake);
                    }
                    // Awake may have disabled this component, deactivated the object or caused a
                    // nested refresh that already made it live, so all three are tested after it.
                    if (c->enabled && !c->live && activeInHierarchy) {
                        c->live = true;
                        Runtime::Guard("OnEnable", *c, &Component::OnEnable);
                        runtime.NotifyLive(*c);
                    }
                } else {
                    // Outside the live test, so routines of a disabled component stop too.
                    runtime.Routines().StopAll(*c);
                    if (c->live) {
                        c->live = false;
                        Runtime::Guard("OnDisable", *c, &Component::OnDisable);
                    }
                }
                // A callback turned the object the other way: that call has brought the
                // rest of the components and the children in line already.
                if (activeInHierarchy != now)
                    return;
            }
        }
    }
    // Children follow, each from its own flag.
    std::vector<Transform*> children = transform.Children();
    // This runs even when the object's own flag did not change. A child with activeSelf false
    // stays inactive when its parent turns active, and so does everything below it.
    for (Transform* child : children)
        child->gameObject->RefreshActiveInHierarchy();
}

void GameObject::Attach(const std::shared_ptr<Component>& component) {
    component->gameObject = this;
    component->transform = &transform;
    components.push_back(component);
    runtime.LayoutChanged();
    runtime.JoinPhaseLists(*component);
    // The component has joined the phase lists by now, but awoken stays false. For an inactive
    // object, RefreshActiveInHierarchy runs Awake on the first activation.
    if (buildingSuspended || !activeInHierarchy)
        return;
    component->awoken = true;
    Runtime::Guard("Awake", *component, &Component::Awake);
    // Awake may have disabled the component, deactivated the object or marked the component
    // destroyed, so OnEnable depends on the state after it.
    if (component->enabled && activeInHierarchy && !component->IsDestroyed()) {
        component->live = true;
        Runtime::Guard("OnEnable", *component, &Component::OnEnable);
        runtime.NotifyLive(*component);
    }
}

Handle<Component> GameObject::AddComponent(const ComponentType& type) {
    std::shared_ptr<Component> made = type.Create();
    // On an active object Awake and OnEnable run in here, before the caller gets the handle;
    // values the caller sets afterwards come too late for them.
    Attach(made);
    return Handle<Component>(made);
}

Handle<Component> GameObject::GetComponent(const ComponentType& type) const {
    for (const auto& c : components) {
        if (!c->IsDestroyed() && c->Type().IsA(type))
            return Handle<Component>(c);
    }
    return {};
}

int GameObject::Deliver(std::string_view message, const std::any& argument) {
    int received = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        std::shared_ptr<Component> c = components[i];
        if (c->IsDestroyed())
            continue;
        const MessageHandler* handler = c->Type().FindMessage(message);
        if (handler == nullptr)
            continue;
        // Counted before the call, so a handler that throws still counts as a receiver. Neither
        // enabled nor live is tested, so disabled components receive messages too.
        ++received;
        try {
            (*handler)(*c, argument);
        } catch (const std::exception& e) {
            Log::Error("{} on {} ({}) failed: {}", message, name, c->Type().Name(), e.what());
        } catch (...) {
            Log::Error("{} on {} ({}) failed with an unknown exception", message, name,
                       c->Type().Name());
        }
    }
    return received;
}

int GameObject::DeliverTree(std::string_view message, const std::any& argument) {
    if (!activeInHierarchy || IsDestroyed())
        return 0;
    int received = Deliver(message, argument);
    std::vector<Handle<GameObject>> children;
    children.reserve(transform.Children().size());
    // The children are listed after this object's own handlers ran, so changes those made to the
    // tree are seen. Handles let a child destroyed by an earlier sibling's handler be skipped.
    for (Transform* child : transform.Children())
        children.push_back(child->gameObject->Self());
    for (const Handle<GameObject>& child : children) {
        if (GameObject* c = child.Get())
            received += c->DeliverTree(message, argument);
    }
    return received;
}

int GameObject::SendMessage(std::string_view message, const std::any& argument,
                            SendMessageOptions options) {
    // An inactive object counts as having no receiver, so RequireReceiver logs an error for it
    // even if a component has a handler.
    int received = activeInHierarchy ? Deliver(message, argument) : 0;
    if (received == 0 && options == SendMessageOptions::RequireReceiver) {
        Log::Error("SendMessage {} has no receiver on {}", message, name);
    }
    return received;
}

int GameObject::BroadcastMessage(std::string_view message, const std::any& argument,
                                 SendMessageOptions options) {
    int received = DeliverTree(message, argument);
    // One receiver anywhere in the tree is enough: with none on this object and two on a child,
    // the total is 2 and nothing is logged.
    if (received == 0 && options == SendMessageOptions::RequireReceiver) {
        Log::Error("BroadcastMessage {} has no receiver under {}", message, name);
    }
    return received;
}

Handle<GameObject> GameObject::Create(std::string name) {
    return Runtime::Current().CreateObject(std::move(name));
}

Handle<GameObject> GameObject::Find(std::string_view nameOrPath) {
    return Runtime::Current().Find(nameOrPath);
}

Handle<GameObject> GameObject::FindWithTag(std::string_view tag) {
    return Runtime::Current().FindWithTag(tag);
}

std::vector<Handle<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return Runtime::Current().FindObjectsWithTag(tag);
}

}  // namespace Engine
