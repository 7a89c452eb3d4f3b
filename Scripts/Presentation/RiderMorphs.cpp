/*
 * Holds each shape's value and drives the body mesh's blend-shape weights from it, as
 * blendMultiplier times blend. Awake finds the mesh and records the starting pose and weights,
 * which ResetMorphs puts back. SetMorph stores a value, applies it at once and tells the copies,
 * while Update applies the stored values again every frame. A weight written to the mesh by other
 * code for a listed shape therefore lasts only until the next update.
 */
#include "Scripts/Presentation/RiderMorphs.h"

#include <cmath>

TAVRIN_REGISTER_COMPONENT(RiderMorphs);

void RiderMorphs::Reflect(Engine::TypeBuilder<RiderMorphs>& t) {
    t.Field("riderMorphTransforms", &RiderMorphs::riderMorphTransforms);
}

void RiderMorphs::Awake() {
    if (!srenderer) {
        if (Engine::Transform* body = transform->Find(BodyPath))
            srenderer = body->gameObject->GetComponent<Engine::SkinnedMeshRenderer>();
    }
    // The start is recorded once. Recording it again after a morph would make the morphed body the
    // one ResetMorphs returns to.
    if (initialized)
        return;
    initialized = true;
    const Engine::SkinnedMeshRenderer* body = srenderer.Get();
    for (RiderMorphTransform& entry : riderMorphTransforms) {
        if (const Engine::GameObject* bone = entry.transform.Get()) {
            entry.startPosition = bone->transform.LocalPosition();
            entry.startRotation = bone->transform.LocalRotation();
        }
        if (entry.blendKey < 0 || body == nullptr)
            continue;
        entry.startBlend = body->GetBlendShapeWeight(entry.blendKey);
        // A value set before waking is kept. Otherwise it is read back from the mesh: weight 40
        // with multiplier 100 gives blend 0.4.
        if (!entry.changed)
            entry.blend = entry.StartBlend();
    }
}

// The pointers lead into riderMorphTransforms itself, so they hold only until that vector grows,
// shrinks or is replaced.
std::vector<RiderMorphTransform*> RiderMorphs::MorphTransforms() {
    std::vector<RiderMorphTransform*> shown;
    for (RiderMorphTransform& entry : riderMorphTransforms) {
        if (entry.morphId != "female")
            shown.push_back(&entry);
    }
    return shown;
}

void RiderMorphs::SetMorphs(const std::map<std::string, float>& morphs, bool reset) {
    // The reset comes first, since afterwards it would undo the weights just applied.
    if (reset)
        ResetMorphs();
    for (const auto& [id, value] : morphs)
        SetMorph(id, value);
}

void RiderMorphs::SetMorph(const std::string& morphId, float blend) {
    bool matched = false;
    for (RiderMorphTransform& entry : riderMorphTransforms) {
        if (entry.morphId != morphId)
            continue;
        // A record's value that is no number leaves the shape as it was.
        if (std::isfinite(blend))
            entry.blend = blend;
        entry.changed = true;
        matched = true;
    }
    if (!matched)
        return;
    // The copies read the body's weights when told, so the body takes them first.
    ApplyWeights();
    BroadcastMessage("UpdateMorphSync");
}

void RiderMorphs::ResetMorphs() {
    Engine::SkinnedMeshRenderer* body = srenderer.Get();
    for (const RiderMorphTransform& entry : riderMorphTransforms) {
        if (Engine::GameObject* bone = entry.transform.Get()) {
            bone->transform.SetLocalPosition(entry.startPosition);
            bone->transform.SetLocalRotation(entry.startRotation);
        }
        if (body != nullptr && entry.blendKey >= 0)
            body->SetBlendShapeWeight(entry.blendKey, entry.startBlend);
    }
}

void RiderMorphs::Update() {
    ApplyWeights();
}

void RiderMorphs::ApplyWeights() {
    Engine::SkinnedMeshRenderer* body = srenderer.Get();
    if (body == nullptr)
        return;
    for (const RiderMorphTransform& entry : riderMorphTransforms) {
        if (entry.blendKey < 0)
            continue;
        // Blend 0.25 with multiplier 100 gives weight 25. The slider limits are not enforced here,
        // so a value outside them goes through.
        const float weight = entry.blendMultiplier * entry.blend;
        // Written only when it moved, so a mesh blended once is not blended again.
        if (body->GetBlendShapeWeight(entry.blendKey) != weight)
            body->SetBlendShapeWeight(entry.blendKey, weight);
    }
}
