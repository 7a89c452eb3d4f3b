#pragma once

namespace Engine {

// Screen effects of a camera. Only motion blur exists; the desktop back end keeps it as a
// flag and draws no blur.
class PostProcessProfile {
public:
    struct MotionBlur {
        bool enabled = false;
        float shutterAngle = 270.0f;
        int sampleCount = 10;
    };
    MotionBlur motionBlur;
};

}  // namespace Engine
