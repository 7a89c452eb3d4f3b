#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "engine/Desktop/GlProgram.h"

namespace Engine {

class Camera;
class GlobalWeatherController;
struct Matrix4x4;

// Draws the weather's rain and snow as streaks and flakes in a box around the object the
// weather follows (the camera itself when it follows none), falling on the scaled clock and
// carried by the wind. The drops' places are a fixed hash of their number, so a frame at a
// given time always looks the same. It is drawn for the weather's cloud camera, or, while it
// has none, for every camera that draws to the screen.
class PrecipitationPainter {
public:
    PrecipitationPainter();
    ~PrecipitationPainter();
    PrecipitationPainter(const PrecipitationPainter&) = delete;
    PrecipitationPainter& operator=(const PrecipitationPainter&) = delete;

    void Draw(const Camera& camera, const Matrix4x4& viewProjection);

private:
    void AddDrops(const GlobalWeatherController& weather, bool snow, float intensity, double time,
                  const float centre[3]);

    GlProgram program;
    GLuint vao = 0;
    GLuint vbo = 0;
    std::vector<float> vertices;
};

}  // namespace Engine
