#include "engine/Render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"
#include "engine/Math/SameBits.h"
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

const Bounds& Renderer::WorldBounds() const {
    // The kept world matrix carries the corners: one product each, not a walk up the tree.
    const Matrix4x4& toWorld = transform->LocalToWorldMatrix();
    const Bounds local = LocalBounds();
    if (boundsKept && SameBits(toWorld, boundsKey.toWorld) && SameBits(local, boundsKey.local))
        return keptWorldBounds;
    const Vector3 min = local.min();
    const Vector3 max = local.max();
    Bounds world(toWorld.MultiplyPoint3x4(min), Vector3::zero);
    for (int corner = 1; corner < 8; ++corner) {
        Vector3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                  (corner & 4) ? max.z : min.z);
        world.Encapsulate(toWorld.MultiplyPoint3x4(p));
    }
    boundsKey = {toWorld, local};
    keptWorldBounds = world;
    boundsKept = true;
    return keptWorldBounds;
}

const LODGroup* Renderer::OwningGroup() const {
    const std::uint64_t shape = gameObject->Owner().TreeChanges() + 1;
    if (shape != chainGroupsAt) {
        // Components coming and going and new parents count as tree changes; a group's
        // switch and its lists are read afresh on every question below.
        chainGroups.clear();
        for (const Transform* t = transform; t != nullptr; t = t->Parent()) {
            for (auto& group : t->gameObject->GetComponents<LODGroup>())
                chainGroups.push_back(std::move(group));
        }
        chainGroupsAt = shape;
    }
    for (const auto& handle : chainGroups) {
        const LODGroup* group = handle.Get();
        if (group != nullptr && group->IsActiveAndEnabled() && group->Contains(*this))
            return group;
    }
    return nullptr;
}

bool Renderer::IsVisibleFrom(const Camera& camera) const {
    return IsVisibleFrom(camera, camera.GetFrustum());
}

bool Renderer::IsVisibleFrom(const Camera& camera, const Frustum& frustum) const {
    if (IsDestroyed() || !IsActiveAndEnabled() || !camera.DrawsLayer(gameObject->layer))
        return false;
    if (!frustum.Intersects(WorldBounds()))
        return false;
    if (const LODGroup* group = OwningGroup())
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
    for (const Camera* camera : Camera::AllCameras()) {
        const Frustum* frustum = nullptr;
        // Riders' levels of detail share one group: its level for this camera, once.
        const LODGroup* lastGroup = nullptr;
        int lastLevel = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Renderer* renderer = live[i];
            if (!camera->DrawsLayer(renderer->gameObject->layer))
                continue;
            if (frustum == nullptr)
                frustum = &camera->GetFrustum();
            if (!frustum->Intersects(boundsOf(i)))
                continue;
            if (!groups[i])
                groups[i] = renderer->OwningGroup();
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
