#pragma once

#include <string_view>

#include "engine/Engine.h"

// Operations on an object's transform.
class TransformExtensions {
public:
    // Scales the object about a world point: the local scale is multiplied component-wise
    // and the position moved to pivot + factor * (position - pivot).
    static void ScaleAround(Engine::Transform& tf, const Engine::Vector3& scaleFactor,
                            const Engine::Vector3& pivotWorld);
    // The centre of the union of the world bounds of the renderers on the object and its
    // active descendants; the object's own position when there is none.
    static Engine::Vector3 GetRenderBoundsCenter(const Engine::GameObject& go);
    // The child at a path of names under `parent`, or nullptr.
    static Engine::Transform* FindSafe(const Engine::Transform* parent, std::string_view path);
    // Logs the subtree, one line per object: a tab per depth, then "- " and the name.
    static void LogTransformTree(const Engine::Transform& root);
    static std::string TransformTreeText(const Engine::Transform& root);
};
