#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Core/FieldCodec.h"

namespace Engine {

class Runtime;
class SceneManager;
class GameObject;
class Transform;

// A scene or template document that cannot be built. The message names the file, the
// object path and the field.
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds objects from the scene data format:
//   {"objects": [ <object>, ... ]}
//   <object> = {"name": "...", "tag": "...", "layer": 0, "active": true,
//               "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//               "components": [{"type": "TypeName", "enabled": true, "fields": {...}}],
//               "children": [ <object>, ... ]}
//   or an instance of a template: {"template": "Name", ...} where the other keys override
//   the template root's (components of a type the root has receive the fields, others
//   are added).
// A template document holds exactly one object. In field values, {"ref": "A/B"} names an
// object by its path below the roots of the document being built (in a template: below
// its root; "" is the root itself). Objects wake only once the whole document is built.
class SceneLoader : public FieldContext {
public:
    SceneLoader(Runtime& runtime, SceneManager& scenes, std::string origin, int sceneId,
                int depth = 0);

    // Builds the roots of a scene document; on error nothing stays behind.
    void BuildScene(const nlohmann::json& document);
    // Builds the one object of a template document under `parent`.
    std::shared_ptr<GameObject> BuildTemplate(const nlohmann::json& document, Transform* parent);
    // Wakes what was built: Awake and OnEnable, object by object in creation order.
    void Release();

    // The data form of a live object tree, as Instantiate copies it.
    static nlohmann::json Serialize(GameObject& root);
    // Building a copy of this live tree: references into it point into the copy.
    void SetCloneSource(const GameObject& original) { cloneSource = &original; }

    // FieldContext.
    GameObject* ResolvePath(const std::string& path) override;
    GameObject* ResolveId(std::uint64_t id) override;
    nlohmann::json WriteReference(const GameObject* target) override;
    void Defer(std::function<void()> action) override;

    static constexpr int MaximumTemplateDepth = 16;

private:
    std::shared_ptr<GameObject> BuildObject(const nlohmann::json& spec, Transform* parent,
                                            const std::string& path);
    void ApplyObjectKeys(GameObject& object, const nlohmann::json& spec, const std::string& path);
    void ApplyComponents(GameObject& object, const nlohmann::json& list, const std::string& path);
    void RunDeferred();
    void Discard();
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const;

    Runtime& runtime;
    SceneManager& scenes;
    std::string origin;
    int sceneId;
    int depth;
    std::vector<std::shared_ptr<GameObject>> built;
    std::vector<std::shared_ptr<GameObject>> roots;
    std::vector<std::pair<std::string, std::function<void()>>> deferred;
    std::string currentPath;
    const GameObject* cloneSource = nullptr;
};

}  // namespace Engine
