#pragma once

#include <set>
#include <string>
#include <utility>

namespace Engine {

class Renderer;
class SkinnedMeshRenderer;

// Copies what a body's meshes share onto the copies that dress it (garments, levels of
// detail): blend-shape weights by shape name and shared materials by part. Meshes rarely match
// one to one, so only the common part is copied and the difference is logged once per pair of
// meshes, never every frame.
class RigCopier {
public:
    // Every shape of `to` that `from` has by name takes its weight; the others keep theirs.
    void CopyBlendShapeWeights(const SkinnedMeshRenderer& from, SkinnedMeshRenderer& to);
    // Part i of `to` shares material i of `from`, for the parts both have.
    void CopyMaterials(const Renderer& from, Renderer& to);

private:
    void ReportOnce(const std::string& what, const std::string& from, const std::string& to,
                    std::size_t fromCount, std::size_t toCount);

    std::set<std::pair<std::string, std::string>> reported;
};

}  // namespace Engine
