/*
 * Turns JSON documents into object trees, and live trees back into JSON so that they can be
 * copied. BuildScene and BuildTemplate create objects with buildingSuspended set, and work queued
 * through Defer runs once the tree stands, because references need its roots. The caller then
 * calls Release to wake the objects. A nested template gets an inner loader whose objects pass to
 * the outer one, so one list, built, tells Release what to wake and Discard what to destroy. A
 * failed build destroys what it made before the exception leaves.
 */
#include "engine/Core/SceneLoader.h"

#include <set>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/SceneManager.h"

namespace Engine {

namespace {

// ApplyObjectKeys rejects a key that is not listed here, so a misspelt key fails the load instead
// of being ignored. A key added to SerializeObject must be listed here too, or copying live
// objects fails.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name",       "tag",   "layer",      "active",   "position", "rotation",
    "rotation_q", "scale", "components", "children", "template"};
const std::set<std::string, std::less<>> kComponentKeys = {"type", "enabled", "fields"};

// Context for writing a live tree: every reference names its target by instance id; the
// loader of the copy maps ids inside the original tree to the same place in the copy, so
// references to same-named siblings stay apart.
class SerializeContext : public FieldContext {
public:
    GameObject* ResolvePath(const std::string&) override { return nullptr; }
    GameObject* ResolveId(std::uint64_t) override { return nullptr; }
    void Defer(std::function<void()>) override {}
    nlohmann::json WriteReference(const GameObject* target) override {
        return {{"ref_id", target->InstanceId()}};
    }
};

// Writes the keys that ApplyObjectKeys reads back. The tree is written out in full, without a
// "template" key, so a copy carries the live values and does not go back to any template.
nlohmann::json SerializeObject(GameObject& object, SerializeContext& ctx) {
    nlohmann::json spec;
    spec["name"] = object.name;
    spec["tag"] = object.tag;
    spec["layer"] = static_cast<int>(object.layer);
    spec["active"] = object.ActiveSelf();
    Vector3 p = object.transform.LocalPosition();
    Vector3 s = object.transform.LocalScale();
    const Quaternion& r = object.transform.LocalRotation();
    spec["position"] = {p.x, p.y, p.z};
    // Rotations are copied exactly, not through Euler angles.
    spec["rotation_q"] = {r.x, r.y, r.z, r.w};
    spec["scale"] = {s.x, s.y, s.z};
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed())
            continue;
        // A default json value is null, and ApplyComponents refuses "fields" that is not an
        // object, so a component without fields has to write {}. The array() calls below do the
        // same for empty lists.
        nlohmann::json fields = nlohmann::json::object();
        for (const FieldInfo* field : c->Type().AllFields()) {
            fields[field->name] = field->write(*c, ctx);
        }
        components.push_back(
            {{"type", c->Type().Name()}, {"enabled", c->Enabled()}, {"fields", fields}});
    }
    spec["components"] = components;
    nlohmann::json children = nlohmann::json::array();
    for (Transform* child : object.transform.Children()) {
        if (!child->gameObject->IsDestroyed()) {
            children.push_back(SerializeObject(*child->gameObject, ctx));
        }
    }
    spec["children"] = children;
    return spec;
}

}  // namespace

SceneLoader::SceneLoader(Runtime& runtime, SceneManager& scenes, std::string origin, int sceneId,
                         int depth)
    : runtime(runtime), scenes(scenes), origin(std::move(origin)), sceneId(sceneId), depth(depth) {}

// Joins the parts from the outside in, for example "level.json: Room/Door: layer must be 0..31";
// an empty path drops the middle part. Callers rely on it not returning: the code after a failed
// check assumes that the check held.
void SceneLoader::Fail(const std::string& path, const std::string& what) const {
    std::string where = origin;
    if (!path.empty())
        where += ": " + path;
    throw SceneLoadError(where + ": " + what);
}

void SceneLoader::BuildScene(const nlohmann::json& document) {
    try {
        if (!document.is_object() || !document.contains("objects") ||
            !document["objects"].is_array()) {
            Fail("", R"(a scene document needs a list "objects")");
        }
        for (const nlohmann::json& spec : document["objects"]) {
            roots.push_back(BuildObject(spec, nullptr, ""));
        }
        // Waits for the last root, because a reference in the first root may name an object in a
        // later one.
        RunDeferred();
    } catch (...) {
        Discard();
        throw;
    }
}

std::shared_ptr<GameObject> SceneLoader::BuildTemplate(const nlohmann::json& document,
                                                       Transform* parent) {
    try {
        if (!document.is_object() || !document.contains("objects") ||
            !document["objects"].is_array() || document["objects"].size() != 1) {
            Fail("", R"(a template document needs "objects" with exactly one object)");
        }
        roots.push_back(BuildObject(document["objects"][0], parent, ""));
        RunDeferred();
        return roots.front();
    } catch (...) {
        Discard();
        throw;
    }
}

std::shared_ptr<GameObject> SceneLoader::BuildObject(const nlohmann::json& spec, Transform* parent,
                                                     const std::string& parentPath) {
    if (!spec.is_object())
        Fail(parentPath, "an object must be a JSON object");
    std::string name = spec.contains("name") && spec["name"].is_string()
                           ? spec["name"].get<std::string>()
                           : std::string();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    std::shared_ptr<GameObject> object;
    if (spec.contains("template")) {
        if (!spec["template"].is_string())
            Fail(path, "\"template\" must be a template name");
        std::string templateName = spec["template"].get<std::string>();
        // Stops a template that contains itself from recursing without end. A scene's loader has
        // depth 0 and each template level adds one, so loaders of depth 1 to 16 can build, and the
        // one at 16 refuses a further template.
        if (depth >= MaximumTemplateDepth)
            Fail(path, "templates nest too deeply");
        nlohmann::json document;
        std::string templateOrigin, error;
        if (!scenes.ReadTemplate(templateName, document, templateOrigin, error))
            Fail(path, error);
        // The template's own references resolve inside it, before the overrides apply.
        SceneLoader inner(runtime, scenes, templateOrigin, sceneId, depth + 1);
        object = inner.BuildTemplate(document, parent);
        // The handover comes before the overrides, so that a bad override makes this loader's
        // Discard destroy the instance as well. Appending keeps creation order, which Release
        // follows.
        built.insert(built.end(), inner.built.begin(), inner.built.end());
        inner.built.clear();
        ApplyObjectKeys(*object, spec, path.empty() ? object->name : path);
        return object;
    }

    if (name.empty())
        Fail(parentPath, "an object needs a \"name\"");
    Handle<GameObject> handle = runtime.CreateObject(name);
    object = handle.Lock();
    // Marks the object as under construction until Release or Discard clears the flag. It joins
    // built before its keys are read, so an error in its own data still gets it destroyed.
    object->buildingSuspended = true;
    object->sceneId = sceneId;
    built.push_back(object);
    if (parent != nullptr)
        object->transform.SetParent(parent, false);
    ApplyObjectKeys(*object, spec, path);
    return object;
}

// Checks all keys before changing the object, then applies them in the order of this code, not of
// the document. On a template instance, an absent key leaves the template's value in place.
void SceneLoader::ApplyObjectKeys(GameObject& object, const nlohmann::json& spec,
                                  const std::string& path) {
    for (const auto& [key, value] : spec.items()) {
        if (!kObjectKeys.contains(key))
            Fail(path, "unknown key \"" + key + "\"");
    }
    FieldContext& ctx = *this;
    try {
        if (spec.contains("name"))
            FieldCodec<std::string>::Read(spec["name"], object.name, ctx);
        if (spec.contains("tag"))
            FieldCodec<std::string>::Read(spec["tag"], object.tag, ctx);
        if (spec.contains("layer")) {
            int layer = 0;
            FieldCodec<int>::Read(spec["layer"], layer, ctx);
            if (layer < 0 || layer > 31)
                throw FieldError("layer must be 0..31");
            object.layer = layer;
        }
        Vector3 v;
        if (spec.contains("position")) {
            FieldCodec<Vector3>::Read(spec["position"], v, ctx);
            object.transform.SetLocalPosition(v);
        }
        if (spec.contains("rotation")) {
            Quaternion q;
            FieldCodec<Quaternion>::Read(spec["rotation"], q, ctx);
            object.transform.SetLocalRotation(q);
        }
        // Applied after "rotation", so the quaternion wins when a document has both.
        if (spec.contains("rotation_q")) {
            Vector4 q;
            FieldCodec<Vector4>::Read(spec["rotation_q"], q, ctx);
            object.transform.SetLocalRotation(Quaternion(q.x, q.y, q.z, q.w));
        }
        if (spec.contains("scale")) {
            FieldCodec<Vector3>::Read(spec["scale"], v, ctx);
            object.transform.SetLocalScale(v);
        }
        if (spec.contains("active")) {
            bool active = true;
            FieldCodec<bool>::Read(spec["active"], active, ctx);
            object.SetActive(active);
        }
    } catch (const FieldError& e) {
        Fail(path, e.what());
    }
    if (spec.contains("components"))
        ApplyComponents(object, spec["components"], path);
    if (spec.contains("children")) {
        if (!spec["children"].is_array())
            Fail(path, "\"children\" must be a list");
        // On a template instance these children are added beside the template's own; they are not
        // matched by name.
        for (const nlohmann::json& child : spec["children"]) {
            BuildObject(child, &object.transform, path);
        }
    }
}

void SceneLoader::ApplyComponents(GameObject& object, const nlohmann::json& list,
                                  const std::string& path) {
    if (!list.is_array())
        Fail(path, "\"components\" must be a list");
    // Only the components a template already gave the object take overrides, each once;
    // every other entry adds a component, so one object may carry two of a type.
    std::vector<std::shared_ptr<Component>> overridable = object.Components();
    for (const nlohmann::json& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Fail(path, "a component needs a \"type\"");
        }
        for (const auto& [key, value] : entry.items()) {
            if (!kComponentKeys.contains(key))
                Fail(path, "unknown component key \"" + key + "\"");
        }
        std::string typeName = entry["type"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
        if (type == nullptr)
            Fail(path, "unknown component type " + typeName);
        if (!type->CanCreate())
            Fail(path, "component type " + typeName + " cannot be made from data");
        // A template instance's override reaches the component the template already has.
        Handle<Component> target;
        // Types are compared by address, so a derived type is no match. With one Light from the
        // template and two Light entries, the first entry changes that Light and the second adds
        // another. The loop must stop after erase, which invalidates the iterator.
        for (auto it = overridable.begin(); it != overridable.end(); ++it) {
            if (&(*it)->Type() == type) {
                target = Handle<Component>(*it);
                overridable.erase(it);
                break;
            }
        }
        if (!target)
            target = object.AddComponent(*type);
        Component& component = *target;
        if (entry.contains("enabled")) {
            if (!entry["enabled"].is_boolean())
                Fail(path + ": " + typeName, "enabled must be true or false");
            component.SetEnabled(entry["enabled"].get<bool>());
        }
        if (!entry.contains("fields"))
            continue;
        if (!entry["fields"].is_object())
            Fail(path + ": " + typeName, "\"fields\" must be an object");
        for (const auto& [fieldName, value] : entry["fields"].items()) {
            const FieldInfo* field = type->FindField(fieldName);
            std::string where = path + ": " + typeName + "." + fieldName;
            if (field == nullptr)
                Fail(path, typeName + " has no field " + fieldName);
            // Defer stores this path with the action; by the time the action runs, this loop has
            // moved on to other fields.
            currentPath = where;
            try {
                field->read(component, value, *this);
            } catch (const FieldError& e) {
                Fail(path, typeName + "." + fieldName + ": " + e.what());
            } catch (const nlohmann::json::exception& e) {
                Fail(path, typeName + "." + fieldName + ": " + e.what());
            }
        }
    }
}

void SceneLoader::Defer(std::function<void()> action) {
    deferred.emplace_back(currentPath, std::move(action));
}

// A FieldError is reported under the path saved when the action was queued. Other exceptions pass
// on to the catch in BuildScene or BuildTemplate.
void SceneLoader::RunDeferred() {
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        try {
            deferred[i].second();
        } catch (const FieldError& e) {
            Fail(deferred[i].first, e.what());
        }
    }
    deferred.clear();
}

// A root enters roots only after its BuildObject call returns, so lookups belong in deferred
// actions. For "A/B/C", first is "A" and below is "B/C"; without a slash, first is the whole path
// and below is empty.
GameObject* SceneLoader::ResolvePath(const std::string& path) {
    std::string_view rest = path;
    // This form means the root itself, which is clear only when there is one; with several roots
    // the answer is null.
    if (rest.empty() || rest == ".")
        return roots.size() == 1 ? roots.front().get() : nullptr;
    std::size_t slash = rest.find('/');
    std::string_view first = rest.substr(0, slash);
    std::string_view below = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
    // In a template the path starts below the root; in a scene it starts with a root name.
    if (depth > 0 || roots.size() == 1) {
        // A miss falls through to the match by root name, so a scene with a single root accepts
        // both forms, and an object below the root comes before the root's own name.
        if (Transform* t = roots.front()->transform.Find(rest))
            return t->gameObject;
    }
    for (const auto& root : roots) {
        if (root->name != first)
            continue;
        if (Transform* t = root->transform.Find(below))
            return t->gameObject;
    }
    return nullptr;
}

// A live target outside the original tree is returned as it is, so the original and the copy share
// it. A target inside is translated by its position in the tree.
GameObject* SceneLoader::ResolveId(std::uint64_t id) {
    // Instance ids name live objects; only a copy of a live object may use them, never a
    // document from a file or a bundle.
    if (cloneSource == nullptr)
        return nullptr;
    GameObject* target = nullptr;
    for (const auto& object : runtime.objects) {
        if (object->InstanceId() == id && !object->IsDestroyed()) {
            target = object.get();
            break;
        }
    }
    if (target == nullptr || cloneSource == nullptr || roots.size() != 1 ||
        !target->transform.IsChildOf(cloneSource->transform))
        return target;
    // Inside the original: the object at the same sibling positions below the copy's root.
    std::vector<int> steps;
    // Collected from the target upwards and then read in reverse. For child 0 of the root's child
    // 2, steps holds {0, 2}, and the walk takes child 2 first, then its child 0.
    for (const Transform* t = &target->transform; t != &cloneSource->transform; t = t->Parent())
        steps.push_back(t->GetSiblingIndex());
    Transform* place = &roots.front()->transform;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (*it >= place->ChildCount())
            return nullptr;
        place = place->GetChild(*it);
    }
    return place->gameObject;
}

nlohmann::json SceneLoader::WriteReference(const GameObject* target) {
    return {{"ref_id", target->InstanceId()}};
}

// Goes newest first, so children are destroyed before the parent they were built under. Objects
// that are already destroyed just lose the flag.
void SceneLoader::Discard() {
    for (auto it = built.rbegin(); it != built.rend(); ++it) {
        (*it)->buildingSuspended = false;
        if (!(*it)->IsDestroyed())
            runtime.DestroyImmediate(**it);
    }
    built.clear();
    roots.clear();
}

// Clears the flag on every object before the first Awake, because an Awake may reach into objects
// later in the list. Objects inactive in the hierarchy are not woken here. With built emptied at
// the end, a second call does nothing.
void SceneLoader::Release() {
    for (const auto& object : built)
        object->buildingSuspended = false;
    for (const auto& object : built) {
        if (object->IsDestroyed() || !object->ActiveInHierarchy())
            continue;
        // Uses an index, reads the size again each round and holds a shared pointer, because Awake
        // may add components and so reallocate the vector.
        for (std::size_t i = 0; i < object->components.size(); ++i) {
            std::shared_ptr<Component> c = object->components[i];
            if (c->IsDestroyed() || c->awoken)
                continue;
            c->awoken = true;
            Runtime::Guard("Awake", *c, &Component::Awake);
            // Awake may have disabled or destroyed the component or switched its object off, so
            // the state is tested again before OnEnable.
            if (c->enabled && !c->live && object->ActiveInHierarchy() && !c->IsDestroyed()) {
                c->live = true;
                Runtime::Guard("OnEnable", *c, &Component::OnEnable);
                runtime.NotifyLive(*c);
            }
        }
    }
    built.clear();
}

nlohmann::json SceneLoader::Serialize(GameObject& root) {
    SerializeContext ctx;
    return {{"objects", nlohmann::json::array({SerializeObject(root, ctx)})}};
}

}  // namespace Engine
