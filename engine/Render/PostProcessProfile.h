#pragma once

#include <optional>

namespace Engine {

// The motion blur of a post-processing profile.
struct MotionBlurSettings {
    bool enabled = false;
    float shutterAngle = 270.0f;  // degrees of the frame the shutter stays open, 0..360
    int sampleCount = 10;
};

// Screen effects of a camera. Only motion blur exists: a profile either carries it (switched
// on or off) or does not.
class PostProcessProfile {
public:
    using MotionBlur = MotionBlurSettings;
    std::optional<MotionBlur> motionBlur;
};

}  // namespace Engine
