#pragma once

#include <optional>

namespace Engine {

// Screen effects of a camera. Only motion blur exists: a profile either carries it (switched
// on or off) or does not.
class PostProcessProfile {
public:
    struct MotionBlur {
        bool enabled = false;
        float shutterAngle = 270.0f;  // degrees of the frame the shutter stays open, 0..360
        int sampleCount = 10;
    };
    std::optional<MotionBlur> motionBlur;
};

}  // namespace Engine
