#pragma once

#include <map>
#include <string>
#include <vector>

#include "Scripts/Presentation/RiderMorphTransform.h"

#include "engine/Engine.h"

// STAND-IN for a rider's body shapes: keeps the morph values it was given. The body morphs
// replace it.
class RiderMorphs : public Engine::Component {
    TAVRIN_COMPONENT(RiderMorphs, Engine::Component)
public:
    std::map<std::string, float> morphs;
    // The rig's adjustable shapes, in rig order; the rig fills them.
    std::vector<RiderMorphTransform> transforms;

    // Every shape but the one that makes the body female, in rig order.
    std::vector<RiderMorphTransform*> MorphTransforms() {
        std::vector<RiderMorphTransform*> shown;
        for (RiderMorphTransform& transform : transforms) {
            if (transform.morphId != "female")
                shown.push_back(&transform);
        }
        return shown;
    }
    void SetMorphs(std::map<std::string, float> values) { morphs = std::move(values); }
};
