#include "engine/Render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Frustum.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/LiveComponents.h"
#include "engine/Render/MaterialCodec.h"

namespace Engine {

// Bounds in scene data: {"center": [x, y, z], "size": [x, y, z]}.
template <>
struct FieldCodec<Bounds> {
    static void Read(const nlohmann::json& j, Bounds& out, FieldContext& ctx) {
        if (!j.is_object() || !j.contains("center") || !j.contains("size")) {
            throw FieldError(R"(expected {"center": [x, y, z], "size": [x, y, z]})");
        }
        Vector3 center, size;
        FieldCodec<Vector3>::Read(j["center"], center, ctx);
        FieldCodec<Vector3>::Read(j["size"], size, ctx);
        out = Bounds(center, size);
    }
    static nlohmann::json Write(const Bounds& b, FieldContext& ctx) {
        return {{"center", FieldCodec<Vector3>::Write(b.center, ctx)},
                {"size", FieldCodec<Vector3>::Write(b.size(), ctx)}};
    }
};

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("localBounds", &Renderer::localBounds).Field("materials", &Renderer::materials);
}

std::shared_ptr<Material> Renderer::OwnMaterial() {
    if (materials.empty()) {
        materials.push_back(std::make_shared<Material>());
        ownsFirstMaterial = true;
    } else if (!ownsFirstMaterial) {
        materials.front() = materials.front()->Clone();
        ownsFirstMaterial = true;
    }
    return materials.front();
}

Bounds Renderer::WorldBounds() const {
    const Bounds local = LocalBounds();
    Vector3 min = local.min();
    Vector3 max = local.max();
    // The kept world matrix carries the corners: one product each, not a walk up the tree.
    const Matrix4x4& toWorld = transform->LocalToWorldMatrix();
    Bounds world(toWorld.MultiplyPoint3x4(min), Vector3::zero);
    for (int corner = 1; corner < 8; ++corner) {
        Vector3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                  (corner & 4) ? max.z : min.z);
        world.Encapsulate(toWorld.MultiplyPoint3x4(p));
    }
    return world;
}

bool Renderer::EnclosingWorldBounds(Bounds& out) const {
    const Bounds local = LocalBounds();
    const Vector3 centre = transform->LocalToWorldMatrix().MultiplyPoint3x4(local.center);
    // How much the chain of poses can lengthen a local offset: each scale's largest factor,
    // and each rotation's, which lengthens by |1 - n| + n for a quaternion of square norm n.
    float stretch = 1.0f;
    for (const Transform* t = transform; t != nullptr; t = t->Parent()) {
        const Vector3& scale = t->LocalScale();
        const Quaternion& q = t->LocalRotation();
        const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        stretch *= std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) *
                   (std::abs(1.0f - n) + n);
    }
    const float radius = local.extents.Magnitude() * stretch;
    // The eight corners are carried over in floats: a margin for their rounding, relative to
    // the sizes involved.
    const float size = std::max({std::abs(centre.x), std::abs(centre.y), std::abs(centre.z)});
    const float reach = radius * 1.001f + 1e-4f * (size + radius) + 1e-3f;
    if (!std::isfinite(reach) || !std::isfinite(size))
        return false;
    out = Bounds(centre, Vector3::one * (2.0f * reach));
    return true;
}

bool Renderer::IsVisibleFrom(const Camera& camera) const {
    return IsVisibleFrom(camera, camera.GetFrustum());
}

bool Renderer::IsVisibleFrom(const Camera& camera, const Frustum& frustum) const {
    if (IsDestroyed() || !IsActiveAndEnabled() || !camera.DrawsLayer(gameObject->layer))
        return false;
    if (!frustum.Intersects(WorldBounds()))
        return false;
    if (const LODGroup* group = LODGroup::Owning(*this))
        return group->ShowsRenderer(*this, camera);
    return true;
}

void Renderer::OnEnable() {
    gameObject->Owner().Track(*this, StaticType());
}

void Renderer::OnDisable() {
    gameObject->Owner().Untrack(*this, StaticType());
}

void Renderer::Live(std::vector<Renderer*>& out) {
    LiveInCreationOrder(out);
}

bool Renderer::IsVisible() const {
    for (const Camera* camera : Camera::AllCameras()) {
        if (IsVisibleFrom(*camera))
            return true;
    }
    return false;
}

bool Renderer::AnyVisible(std::span<const Renderer* const> renderers) {
    // A rider's few renderers: on the stack, with each one's bounds worked out once.
    constexpr std::size_t Few = 8;
    if (renderers.size() > Few) {
        for (std::size_t i = 0; i < renderers.size(); i += Few) {
            if (AnyVisible(renderers.subspan(i, std::min(Few, renderers.size() - i))))
                return true;
        }
        return false;
    }
    std::array<const Renderer*, Few> live{};
    std::array<Bounds, Few> bounds{};
    std::array<bool, Few> bounded{};
    std::array<std::optional<const LODGroup*>, Few> groups{};
    std::size_t count = 0;
    for (const Renderer* renderer : renderers) {
        if (renderer != nullptr && !renderer->IsDestroyed() && renderer->IsActiveAndEnabled())
            live[count++] = renderer;
    }
    if (count == 0)
        return false;
    auto boundsOf = [&](std::size_t i) -> const Bounds& {
        if (!bounded[i]) {
            bounds[i] = live[i]->WorldBounds();
            bounded[i] = true;
        }
        return bounds[i];
    };
    std::array<std::optional<Bounds>, Few> enclosing{};
    std::array<bool, Few> enclosed{};
    auto enclosingOf = [&](std::size_t i) {
        if (!enclosed[i]) {
            Bounds box;
            if (live[i]->EnclosingWorldBounds(box))
                enclosing[i] = box;
            enclosed[i] = true;
        }
        return enclosing[i].has_value();
    };
    for (const Camera* camera : Camera::AllCameras()) {
        std::optional<Frustum> frustum;
        // Riders' levels of detail share one group: its level for this camera, once.
        const LODGroup* lastGroup = nullptr;
        int lastLevel = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Renderer* renderer = live[i];
            if (!camera->DrawsLayer(renderer->gameObject->layer))
                continue;
            if (!frustum)
                frustum = camera->GetFrustum();
            // A renderer well outside the view is ruled out by its enclosing box alone.
            if (!bounded[i] && enclosingOf(i) && !frustum->Intersects(*enclosing[i]))
                continue;
            if (!frustum->Intersects(boundsOf(i)))
                continue;
            if (!groups[i])
                groups[i] = LODGroup::Owning(*renderer);
            const LODGroup* group = *groups[i];
            if (group == nullptr)
                return true;
            if (group != lastGroup) {
                lastGroup = group;
                // The group's level reads the same bounds: those of these renderers once.
                for (std::size_t k = 0; k < count; ++k)
                    boundsOf(k);
                lastLevel = group->ActiveLevel(*camera, std::span(live.data(), count),
                                               std::span(bounds.data(), count));
            }
            if (group->ShowsRendererAt(*renderer, lastLevel))
                return true;
        }
    }
    return false;
}

TAVRIN_REGISTER_COMPONENT(Renderer);

}  // namespace Engine
