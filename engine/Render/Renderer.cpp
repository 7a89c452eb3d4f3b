/*
 * Decides which renderers cameras see and keeps the costly inputs of that decision. A query checks
 * live state and layer, tests the world bounds against the frustum, and last asks the owning
 * level-of-detail group, if there is one. WorldBounds and OwningGroup are const but write mutable
 * caches, the first keyed on the matrix and local bounds, the second on the tree-change count, so
 * two threads must not call them on one renderer at once.
 */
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
#include "engine/Render/CameraSight.h"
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
        // Both vectors are read into locals first, so a failure in either leaves `out` unchanged.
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
    // The flag records that slot 0 was created or cloned here, so a second call returns the same
    // material rather than another clone. The other slots stay shared.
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
    // Comparing bits is stricter than ==: 0 and -0 count as different, while a NaN matches itself
    // and does not force a rebuild every time.
    if (boundsKept && SameBits(toWorld, boundsKey.toWorld) && SameBits(local, boundsKey.local))
        return keptWorldBounds;
    // Each corner is toWorld.MultiplyPoint3x4(corner), summed in the same order; a corner
    // shares its products with the others, one per matrix entry and end of the box.
    const Vector3 ends[2] = {local.min(), local.max()};
    // The matrix is stored by columns: the z input's share of the x output is m[8], and the
    // translation sits in m[12] to m[14].
    const float* m = toWorld.m;
    float along[3][3][2];  // [output axis][input axis][min or max end]
    // Three outputs, three inputs and two ends make 18 products, where eight separate corner
    // transforms would take 72.
    for (int out = 0; out < 3; ++out) {
        for (int in = 0; in < 3; ++in) {
            for (int end = 0; end < 2; ++end)
                along[out][in][end] = m[4 * in + out] * ends[end][in];
        }
    }
    auto corner = [&](int c) {
        // Each bit of c picks an end of one axis: c = 5 is binary 101, which means maximum x,
        // minimum y, maximum z.
        const int x = c & 1, y = (c >> 1) & 1, z = (c >> 2) & 1;
        Vector3 p;
        for (int out = 0; out < 3; ++out)
            p[out] = along[out][0][x] + along[out][1][y] + along[out][2][z] + m[12 + out];
        return p;
    };
    // The box starts as a point at a real corner; starting from an empty box at the origin would
    // pull the origin into the result.
    Bounds world(corner(0), Vector3::zero);
    for (int c = 1; c < 8; ++c)
        world.Encapsulate(corner(c));
    boundsKey = {toWorld, local};
    keptWorldBounds = world;
    boundsKept = true;
    return keptWorldBounds;
}

const LODGroup* Renderer::OwningGroup() const {
    // The added one keeps 0 free to mean "not gathered", even while the tree's own count is still
    // 0.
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
        // The nearest group that is switched on and lists this renderer wins; one that fails
        // either test is passed over for a group further up.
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
    // The group comes last because finding it may mean walking up the tree, which the layer and
    // frustum tests often spare.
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
    const Renderer* self[] = {this};
    return AnyVisible(self);
}

bool Renderer::AnyVisible(std::span<const Renderer* const> renderers) {
    if (renderers.empty())
        return false;
    // The cameras are gathered once here and serve every batch below.
    const CameraSight sight;
    if (sight.Eyes().empty())
        return false;
    // A rider's few renderers at a time: on the stack, each one's bounds worked out once.
    constexpr std::size_t Few = 8;
    // 19 renderers are handled as batches of 8, 8 and 3; the first visible one ends the search.
    for (std::size_t i = 0; i < renderers.size(); i += Few) {
        if (AnyVisibleFrom(sight, renderers.subspan(i, std::min(Few, renderers.size() - i))))
            return true;
    }
    return false;
}

bool Renderer::AnyVisibleFrom(const CameraSight& sight,
                              std::span<const Renderer* const> renderers) {
    // Must be no smaller than the batch size in AnyVisible, since the arrays below are filled
    // without a check on `count`.
    constexpr std::size_t Few = 8;
    std::array<const Renderer*, Few> live{};
    std::array<Bounds, Few> bounds{};
    std::array<bool, Few> bounded{};
    // An empty optional means the owner was not looked up yet; one holding nullptr means it was,
    // and there is no group.
    std::array<std::optional<const LODGroup*>, Few> groups{};
    std::size_t count = 0;
    for (const Renderer* renderer : renderers) {
        if (renderer != nullptr && !renderer->IsDestroyed() && renderer->IsActiveAndEnabled())
            live[count++] = renderer;
    }
    if (count == 0)
        return false;
    // Bounds are fetched on first use and then shared by all eyes. The copy is contiguous because
    // ActiveLevel takes the boxes as a span.
    auto boundsOf = [&](std::size_t i) -> const Bounds& {
        if (!bounded[i]) {
            bounds[i] = live[i]->WorldBounds();
            bounded[i] = true;
        }
        return bounds[i];
    };
    const auto eyes = sight.Eyes();
    for (std::size_t e = 0; e < eyes.size(); ++e) {
        const CameraSight::Eye& eye = eyes[e];
        // Riders' levels of detail share one group: its level for this camera, once.
        const LODGroup* lastGroup = nullptr;
        int lastLevel = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Renderer* renderer = live[i];
            // The layer test comes first, so a renderer that no eye's layers include need not have
            // its bounds worked out for this test.
            const bool reached = eye.DrawsLayer(renderer->gameObject->layer) &&
                                 eye.view->frustum.Intersects(boundsOf(i));
            if (!reached)
                continue;
            if (!groups[i])
                groups[i] = renderer->OwningGroup();
            const LODGroup* group = *groups[i];
            if (group == nullptr)
                return true;
            // `group` is not null here, so the first grouped renderer always gets its level worked
            // out. Neighbours in the same group reuse it; a switch to another group replaces it.
            if (group != lastGroup) {
                lastGroup = group;
                // The group's level reads the same bounds: those of these renderers once.
                for (std::size_t k = 0; k < count; ++k)
                    boundsOf(k);
                lastLevel = group->ActiveLevel(*eye.camera, std::span(live.data(), count),
                                               std::span(bounds.data(), count));
            }
            // A renderer hidden at this level does not settle the answer: the next one, or the
            // next eye, may still show something.
            if (group->ShowsRendererAt(*renderer, lastLevel))
                return true;
        }
    }
    return false;
}

TAVRIN_REGISTER_COMPONENT(Renderer);

}  // namespace Engine
