/*
 * Blurs motion by blending the picture kept from the previous frame over the current one, then
 * copying the result back as the history for the next. Apply works on whatever framebuffer is
 * bound, so it belongs after the drawing that should blur and before anything that should stay
 * sharp. The first frame, and the first after a size change, is only copied.
 */
#include "engine/Desktop/MotionBlurPainter.h"

#include <algorithm>

namespace Engine {

namespace {

// One triangle over the whole screen, from the vertex index alone.
const char* VertexShader = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The weight goes out as alpha, so the blending set in Apply gives history * weight + new * (1 -
// weight).
const char* FragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uHistory;
uniform float uWeight;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uHistory, vUv).rgb, uWeight);
}
)";

// Even the longest shutter keeps most of the new picture, so the view never smears away.
constexpr float MaxHistoryWeight = 0.6f;

}  // namespace

MotionBlurPainter::MotionBlurPainter() : program(VertexShader, FragmentShader) {
    // The core profile does not draw without a vertex array bound, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &emptyVertexArray);
}

MotionBlurPainter::~MotionBlurPainter() {
    if (history != 0)
        glDeleteTextures(1, &history);
    if (emptyVertexArray != 0)
        glDeleteVertexArrays(1, &emptyVertexArray);
}

float MotionBlurPainter::HistoryWeight(float shutterAngle) {
    // A shutter of 180 degrees gives 0.5 * 0.6 = 0.3; 360 and more give 0.6, and negative angles
    // 0.
    return std::clamp(shutterAngle / 360.0f, 0.0f, 1.0f) * MaxHistoryWeight;
}

void MotionBlurPainter::Apply(const Vector2& screenSize, float shutterAngle) {
    const int w = static_cast<int>(screenSize.x);
    const int h = static_cast<int>(screenSize.y);
    if (w <= 0 || h <= 0)
        return;
    if (history == 0 || w != width || h != height) {
        if (history == 0)
            glGenTextures(1, &history);
        glBindTexture(GL_TEXTURE_2D, history);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        width = w;
        height = h;
        // The new storage holds no picture yet, so the blend is skipped until the copy below has
        // filled it.
        valid = false;
    }
    // The sampler is set to unit 0, and the copy at the end writes to the texture bound on the
    // active unit, so both depend on this binding.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, history);
    if (valid) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        program.Use();
        glUniform1i(program.Uniform("uHistory"), 0);
        glUniform1f(program.Uniform("uWeight"), HistoryWeight(shutterAngle));
        glBindVertexArray(emptyVertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }
    // The copy is taken after the blend, so older frames live on in it and fade: at weight 0.3 a
    // picture counts 0.7 when new, 0.21 one frame later and 0.063 after that.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    valid = true;
}

}  // namespace Engine
