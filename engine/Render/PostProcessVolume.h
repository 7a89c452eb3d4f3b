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
    // Scene data: whether the profile carries motion blur, and its shutter.
    bool motionBlur = false;
    float shutterAngle = 270.0f;
    std::shared_ptr<PostProcessProfile> profile = std::make_shared<PostProcessProfile>();

    // The profile's motion blur when it carries one and it is switched on, else nullptr.
    const PostProcessProfile::MotionBlur* ActiveMotionBlur() const {
        if (!profile || !profile->motionBlur || !profile->motionBlur->enabled)
            return nullptr;
        return &*profile->motionBlur;
    }

protected:
    void Awake() override {
        if (profile && motionBlur)
            profile->motionBlur = PostProcessProfile::MotionBlur{true, shutterAngle, 10};
    }
};

}  // namespace Engine
