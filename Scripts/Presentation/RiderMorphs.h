#pragma once

#include <map>
#include <string>
#include <vector>

#include "Scripts/Presentation/RiderMorphTransform.h"
#include "engine/Engine.h"
#include "engine/Render/SkinnedMeshRenderer.h"

// Shapes a rider's body: named morphs, each a blend shape of the body mesh (and optionally a
// bone), valued from the rider's record or the editors' sliders. The body mesh's weights
// follow the values every frame; the garments and levels of detail are told when one changes
// ("UpdateMorphSync").
class RiderMorphs : public Engine::Component {
    TAVRIN_COMPONENT(RiderMorphs, Engine::Component)
public:
    static constexpr const char* BodyPath = "Character/Rider";

    static void Reflect(Engine::TypeBuilder<RiderMorphs>& t);

    Engine::Handle<Engine::SkinnedMeshRenderer> srenderer;
    bool initialized = false;
    // The rig's shapes, in rig order (template data).
    std::vector<RiderMorphTransform> riderMorphTransforms;

    // Every shape but the one that makes the body female, in rig order (one slider each).
    std::vector<RiderMorphTransform*> MorphTransforms();
    // `morphs` maps a morph id to its value; with `reset` the rig first goes back to its start.
    void SetMorphs(const std::map<std::string, float>& morphs, bool reset = false);
    // Every shape of that id takes the value; the copies are told when one did.
    void SetMorph(const std::string& morphId, float blend);
    // Bones back to their start pose and blend shapes to their start weights; the values stay.
    void ResetMorphs();

protected:
    void Awake() override;
    void Update() override;

private:
    void ApplyWeights();
};
