#pragma once

#include <memory>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Render/PostProcessProfile.h"

namespace Engine {

// Puts a post-processing profile in force; a global volume acts everywhere.
class PostProcessVolume : public Component {
    TAVRIN_COMPONENT(PostProcessVolume, Component)
public:
    static void Reflect(TypeBuilder<PostProcessVolume>& t);

    bool isGlobal = true;
    float weight = 1.0f;
    bool motionBlur = false;  // scene data's switch for the profile's motion blur
    std::shared_ptr<PostProcessProfile> profile = std::make_shared<PostProcessProfile>();

protected:
    void Awake() override {
        if (profile && motionBlur)
            profile->motionBlur.enabled = true;
    }
};

}  // namespace Engine
