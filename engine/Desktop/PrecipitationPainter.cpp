/*
 * Builds rain and snow on the CPU each frame and draws both as one batch of OpenGL lines. Draw
 * first decides whether this camera sees the weather, then has AddDrops append two coloured
 * vertices a drop to the shared vertex list, rain before snow, and uploads that list. No drop has
 * stored state: its place is worked out from its number, the time and the wind. Draw sets neither
 * blending nor the depth test, so the caller must have both switched on.
 */
#include "engine/Desktop/PrecipitationPainter.h"

#include <cmath>
#include <cstdint>

#include "engine/Core/GameObject.h"
#include "engine/Core/Time.h"
#include "engine/Core/Transform.h"
#include "engine/Math/Matrix4x4.h"
#include "engine/Render/Camera.h"
#include "engine/Weather/GlobalWeatherController.h"

namespace Engine {

namespace {

const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* FragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr int FloatsPerVertex = 7;  // position 3, colour 4
constexpr int MaxRainDrops = 6000;
constexpr int MaxSnowFlakes = 4000;
constexpr float HalfWidth = 25.0f;  // of the box the drops fall in, around the centre
constexpr float Height = 20.0f;

struct Fall {
    float speed;   // world units per second
    float length;  // of a streak, as seconds of fall
    float colour[4];
};
constexpr Fall RainFall{9.0f, 0.06f, {0.78f, 0.8f, 0.85f, 0.6f}};
constexpr Fall SnowFall{1.2f, 0.08f, {1.0f, 1.0f, 1.0f, 0.9f}};

// Three numbers in [0, 1) that stand for drop `i`.
void Hash(std::uint32_t i, float out[3]) {
    for (int k = 0; k < 3; ++k) {
        // Each k shifts the seed by its own amount, so one drop's three numbers differ.
        std::uint32_t h = i * 0x9E3779B1u + static_cast<std::uint32_t>(k) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;
        // Keeps the top 24 bits, which a float holds exactly: the largest result is
        // 16777215/16777216, still below 1. Converting all 32 bits could round up to 1.
        out[k] = static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
    }
}

// Takes a double so that a long running time keeps its fraction. Rounding down makes negative
// drift wrap too: -0.25 gives 0.75.
float Fract(double v) {
    return static_cast<float>(v - std::floor(v));
}

}  // namespace

PrecipitationPainter::PrecipitationPainter() : program(VertexShader, FragmentShader) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    // The vertex array remembers the layout and the buffer behind it, so Draw needs only to bind
    // it.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = FloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

PrecipitationPainter::~PrecipitationPainter() {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

void PrecipitationPainter::AddDrops(const GlobalWeatherController& weather, bool snow,
                                    float intensity, double time, const float centre[3]) {
    const Fall& fall = snow ? SnowFall : RainFall;
    // Rain at intensity 0.5 makes 3000 drops; zero or less makes none. A rising intensity adds
    // higher numbers and leaves the earlier drops where they were.
    const int count = static_cast<int>(intensity * (snow ? MaxSnowFlakes : MaxRainDrops));
    const Vector3 wind = weather.WindVector();
    const float width = 2 * HalfWidth;
    for (int i = 0; i < count; ++i) {
        float h[3];
        // Snow numbers start at 65536, beyond the last rain number, so flakes don't copy the
        // raindrops' places.
        Hash(static_cast<std::uint32_t>(i) + (snow ? 0x10000u : 0u), h);
        // Each drop falls through the box again and again, drifting with the wind.
        const double fallen = time * fall.speed / Height + h[1];
        const float x = Fract(h[0] + time * wind.x / width) * width - HalfWidth;
        const float z = Fract(h[2] + time * wind.z / width) * width - HalfWidth;
        // Runs from the top of the box, +10, down to -10 and starts over; rain at 9 units a second
        // takes about 2.2 seconds.
        const float y = (1 - Fract(fallen)) * Height - Height / 2;
        const float p[3] = {centre[0] + x, centre[1] + y, centre[2] + z};
        // Where the drop was `length` seconds earlier: higher up and upwind. Rain streaks are 9 *
        // 0.06 = 0.54 units tall.
        const float tail[3] = {p[0] - wind.x * fall.length, p[1] + fall.speed * fall.length,
                               p[2] - wind.z * fall.length};
        for (const float* v : {p, tail}) {
            vertices.insert(vertices.end(), {v[0], v[1], v[2], fall.colour[0], fall.colour[1],
                                             fall.colour[2], fall.colour[3]});
        }
    }
}

void PrecipitationPainter::Draw(const Camera& camera, const Matrix4x4& viewProjection) {
    const GlobalWeatherController* weather = GlobalWeatherController::Instance();
    if (weather == nullptr || (weather->RainIntensity() <= 0 && weather->SnowIntensity() <= 0))
        return;
    // Only the camera the weather renders for sees it; without one, the screen's cameras do.
    if (const Camera* own = weather->cloudCamera.Get();
        own != nullptr ? own != &camera : camera.targetTexture != nullptr)
        return;
    const GameObject* followed = weather->FollowedObject();
    const Vector3 c =
        followed != nullptr ? followed->transform.Position() : camera.transform->Position();
    const float centre[3] = {c.x, c.y, c.z};
    const double time = Time::TimeSinceStart();
    vertices.clear();
    AddDrops(*weather, false, weather->RainIntensity(), time, centre);
    AddDrops(*weather, true, weather->SnowIntensity(), time, centre);
    // A tiny intensity passes the first test yet rounds down to no drops.
    if (vertices.empty())
        return;

    program.Use();
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.m);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STREAM_DRAW);
    // Drops are hidden by the world but write no depth, so they don't hide each other. Writing
    // must be switched back on, since glClear leaves the depth buffer alone while it is off.
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / FloatsPerVertex));
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace Engine
