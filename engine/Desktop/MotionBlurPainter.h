#pragma once

#include <epoxy/gl.h>

#include "engine/Desktop/GlProgram.h"
#include "engine/Math/Vector2.h"

namespace Engine {

// Motion blur of a camera drawn to the screen, by blending frames: the picture just drawn
// keeps a share of the previous blurred picture, the more the longer the shutter is open, so
// moving things leave a fading trail and still ones stay sharp.
class MotionBlurPainter {
public:
    MotionBlurPainter();
    ~MotionBlurPainter();
    MotionBlurPainter(const MotionBlurPainter&) = delete;
    MotionBlurPainter& operator=(const MotionBlurPainter&) = delete;

    // The share of the previous picture for a shutter angle in degrees.
    static float HistoryWeight(float shutterAngle);
    // Blends the screen just drawn with the last blurred picture and keeps the result.
    void Apply(const Vector2& screenSize, float shutterAngle);
    // The next picture starts afresh (the blur was off, or the camera cut).
    void Reset() { valid = false; }

private:
    GlProgram program;
    GLuint history = 0;
    GLuint emptyVertexArray = 0;
    int width = 0, height = 0;
    bool valid = false;
};

}  // namespace Engine
