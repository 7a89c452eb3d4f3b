/*
 * Helpers that scale, measure, search and print an object and its children through its transform,
 * keeping no state between calls.
 */
#include "Scripts/Core/TransformExtensions.h"

#include <optional>

#include "engine/Render/Renderer.h"

void TransformExtensions::ScaleAround(Engine::Transform& tf, const Engine::Vector3& scaleFactor,
                                      const Engine::Vector3& pivotWorld) {
    tf.SetLocalScale(Engine::Vector3::Scale(tf.LocalScale(), scaleFactor));
    // The offset from the pivot grows with the object: pivot x 2, position x 5 and factor 2 give x
    // 8.
    tf.SetPosition(pivotWorld + Engine::Vector3::Scale(scaleFactor, tf.Position() - pivotWorld));
}

Engine::Vector3 TransformExtensions::GetRenderBoundsCenter(const Engine::GameObject& go) {
    // Starts empty because a default box could pull a point into the union that no renderer
    // covers.
    std::optional<Engine::Bounds> all;
    for (const auto& renderer : go.GetComponentsInChildren<Engine::Renderer>(false)) {
        Engine::Bounds b = renderer->WorldBounds();
        if (all) {
            all->Encapsulate(b);
        } else {
            all = b;
        }
    }
    return all ? all->center : go.transform.Position();
}

Engine::Transform* TransformExtensions::FindSafe(const Engine::Transform* parent,
                                                 std::string_view path) {
    // Accepting null lets the result of one lookup be passed to the next without a test between
    // them.
    if (parent == nullptr)
        return nullptr;
    return parent->Find(path);
}

namespace {
// Writes a parent before its children, depth first, so a line's parent is the nearest line above
// it with one tab less.
void AppendTree(const Engine::Transform& node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth), '\t');
    out += "- ";
    out += node.gameObject->name;
    out += '\n';
    for (const Engine::Transform* child : node.Children())
        AppendTree(*child, depth + 1, out);
}
}  // namespace

std::string TransformExtensions::TransformTreeText(const Engine::Transform& root) {
    std::string text;
    AppendTree(root, 0, text);
    return text;
}

void TransformExtensions::LogTransformTree(const Engine::Transform& root) {
    // The tree goes in as an argument, since braces in an object's name would be parsed as fields
    // if it were the format string.
    Engine::Log::Info("{}", TransformTreeText(root));
}
