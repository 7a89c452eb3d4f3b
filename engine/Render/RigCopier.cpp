/*
 * Brings blend-shape weights and materials from one renderer to another as far as both have them.
 * Each copy counts what matched and hands any difference to ReportOnce, whose memory lasts as long
 * as this object, so one copier should be kept across frames.
 */
#include "engine/Render/RigCopier.h"

#include <algorithm>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Render/SkinnedMeshRenderer.h"

namespace Engine {

namespace {

std::string MeshName(const SkinnedMeshRenderer& renderer) {
    return renderer.sharedMesh ? renderer.sharedMesh->name : std::string();
}

}  // namespace

void RigCopier::CopyBlendShapeWeights(const SkinnedMeshRenderer& from, SkinnedMeshRenderer& to) {
    if (!from.sharedMesh || !to.sharedMesh)
        return;
    const Mesh& source = *from.sharedMesh;
    const Mesh& target = *to.sharedMesh;
    std::size_t common = 0;
    // Shapes are matched by name because the same shape can have different indices in the two
    // meshes.
    for (int t = 0; t < target.BlendShapeCount(); ++t) {
        const int s =
            source.GetBlendShapeIndex(target.blendShapes[static_cast<std::size_t>(t)].name);
        if (s < 0)
            continue;
        to.SetBlendShapeWeight(t, from.GetBlendShapeWeight(s));
        ++common;
    }
    const auto sourceCount = static_cast<std::size_t>(source.BlendShapeCount());
    const auto targetCount = static_cast<std::size_t>(target.BlendShapeCount());
    // Both counts are compared because equal totals can hide different names: 5 and 5 shapes with
    // 4 in common is still a mismatch.
    if (common != sourceCount || common != targetCount)
        ReportOnce("blend shapes", from.gameObject->name + ":" + MeshName(from),
                   to.gameObject->name + ":" + MeshName(to), sourceCount, targetCount);
}

void RigCopier::CopyMaterials(const Renderer& from, Renderer& to) {
    const std::size_t common = std::min(from.materials.size(), to.materials.size());
    // This copies pointers, so both renderers then use the same Material objects. The target's
    // list keeps its length.
    std::copy_n(from.materials.begin(), common, to.materials.begin());
    if (from.materials.size() != to.materials.size())
        ReportOnce("materials", from.gameObject->name, to.gameObject->name, from.materials.size(),
                   to.materials.size());
}

void RigCopier::ReportOnce(const std::string& what, const std::string& from, const std::string& to,
                           std::size_t fromCount, std::size_t toCount) {
    // emplace yields false for a pair already in the set. The kind is part of the key, so a report
    // on materials does not silence one on blend shapes.
    if (!reported.emplace(what + "|" + from, to).second)
        return;
    Log::Info("Copying {} from {} ({}) to {} ({}): only the common ones are copied", what, from,
              fromCount, to, toCount);
}

}  // namespace Engine
