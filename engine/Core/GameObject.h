#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/Handle.h"
#include "engine/Core/Messages.h"
#include "engine/Core/ObjectLayer.h"
#include "engine/Core/Transform.h"

namespace Engine {

class Runtime;

// An object of the scene: a name, a tag, a layer, an active flag, a transform in the
// object tree, and its components in the order they were added. Objects are made and
// destroyed through the Runtime; code keeps Handle<GameObject>.
class GameObject : public Destroyable, public std::enable_shared_from_this<GameObject> {
public:
    static constexpr const char* Untagged = "Untagged";

    GameObject(Runtime& runtime, std::string name, std::uint64_t id);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = Untagged;
    ObjectLayer layer;
    Transform transform{*this};

    std::uint64_t InstanceId() const { return id; }
    Runtime& Owner() const { return runtime; }
    // Destroy was asked for and takes effect at the end of the frame.
    bool DestroyQueued() const { return destroyQueued; }
    Handle<GameObject> Self() { return Handle<GameObject>(shared_from_this()); }
    bool CompareTag(std::string_view other) const { return tag == other; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    // The scene the object's root belongs to.
    int SceneId() const;

    template <typename T>
    Handle<T> AddComponent() {
        auto made = std::make_shared<T>();
        Attach(made);
        return Handle<T>(made);
    }
    Handle<Component> AddComponent(const ComponentType& type);

    template <typename T>
    Handle<T> GetComponent() const {
        for (const auto& c : components) {
            if (c->IsDestroyed())
                continue;
            if (auto cast = ComponentAs<T>(c))
                return Handle<T>(cast);
        }
        return {};
    }
    Handle<Component> GetComponent(const ComponentType& type) const;

    template <typename T>
    std::vector<Handle<T>> GetComponents() const {
        std::vector<Handle<T>> found;
        for (const auto& c : components) {
            if (c->IsDestroyed())
                continue;
            if (auto cast = ComponentAs<T>(c))
                found.emplace_back(cast);
        }
        return found;
    }

    // Depth first, this object first, children in order.
    template <typename T>
    Handle<T> GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy)
            return {};
        if (auto own = GetComponent<T>())
            return own;
        for (Transform* child : transform.Children()) {
            if (auto found = child->gameObject->GetComponentInChildren<T>(includeInactive))
                return found;
        }
        return {};
    }

    template <typename T>
    std::vector<Handle<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Handle<T>> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }

    template <typename T>
    Handle<T> GetComponentInParent() const {
        for (const Transform* t = &transform; t != nullptr; t = t->Parent()) {
            if (auto found = t->gameObject->GetComponent<T>())
                return found;
        }
        return {};
    }

    const std::vector<std::shared_ptr<Component>>& Components() const { return components; }

    // Calls the handler of the message on every component of this object that answers it;
    // returns how many did. Inactive objects receive nothing.
    int SendMessage(std::string_view message, const std::any& argument = {},
                    SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
    // The same for this object and every active descendant, depth first.
    int BroadcastMessage(std::string_view message, const std::any& argument = {},
                         SendMessageOptions options = SendMessageOptions::DontRequireReceiver);

    // Shorthands on the current runtime.
    static Handle<GameObject> Create(std::string name);
    static Handle<GameObject> Find(std::string_view nameOrPath);
    static Handle<GameObject> FindWithTag(std::string_view tag);
    static std::vector<Handle<GameObject>> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Runtime;
    friend class Transform;
    friend class SceneLoader;

    void Attach(const std::shared_ptr<Component>& component);
    int Deliver(std::string_view message, const std::any& argument);
    int DeliverTree(std::string_view message, const std::any& argument);
    void OnParentChanged();
    void RefreshActiveInHierarchy();

    template <typename T>
    void CollectInChildren(std::vector<Handle<T>>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy)
            return;
        for (const auto& c : components) {
            if (c->IsDestroyed())
                continue;
            if (auto cast = ComponentAs<T>(c))
                found.emplace_back(cast);
        }
        for (Transform* child : transform.Children()) {
            child->gameObject->CollectInChildren<T>(found, includeInactive);
        }
    }

    Runtime& runtime;
    std::uint64_t id;
    int sceneId = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyQueued = false;
    bool buildingSuspended = false;  // while a loader builds it: no Awake yet
    std::vector<std::shared_ptr<Component>> components;
};

template <typename T>
Handle<T> Component::GetComponent() const {
    return gameObject->GetComponent<T>();
}
template <typename T>
Handle<T> Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<Handle<T>> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
Handle<T> Component::GetComponentInParent() const {
    return gameObject->GetComponentInParent<T>();
}

}  // namespace Engine
