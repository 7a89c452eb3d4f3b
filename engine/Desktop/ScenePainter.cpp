#include "engine/Desktop/ScenePainter.h"

#include <algorithm>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/Transform.h"
#include "engine/Desktop/GpuMeshes.h"
#include "engine/Desktop/GpuTextures.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Light.h"
#include "engine/Render/Mesh.h"
#include "engine/Render/PostProcessVolume.h"
#include "engine/Render/RenderSettings.h"
#include "engine/Render/RenderTexture.h"
#include "engine/Render/Renderer.h"
#include "engine/Render/SkinnedMeshRenderer.h"

namespace Engine {

namespace {

const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(uModel) * aNormal;
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

const char* FragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(uTexture, vUv) * vColor * uColor;
    vec3 n = normalize(vNormal);
    // Both faces are drawn: light whichever side faces the light.
    float diffuse = abs(dot(n, -uLightDirection));
    vec3 lit = albedo.rgb * (uAmbient + uLightColor * diffuse) + uEmission;
    if (uFog != 0) {
        float d = distance(vWorld, uCameraPosition);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        lit = mix(lit, uFogColor, f);
    }
    fragColor = vec4(lit, albedo.a);
}
)";

struct DrawItem {
    Renderer* renderer;
    std::shared_ptr<const Mesh> mesh;
    int queue;
    float distance;
};

}  // namespace

ScenePainter::ScenePainter() : program(VertexShader, FragmentShader) {}

int ScenePainter::Draw(GpuTextures& textures, GpuMeshes& meshes, const Vector2& screenSize) {
    int drawn = 0;
    bool blurred = false;
    for (Camera* camera : Camera::AllCameras()) {
        if (!camera->targetTexture)
            camera->pixelSize = screenSize;
        drawn += DrawCamera(*camera, textures, meshes, screenSize);
        if (camera->targetTexture)
            continue;
        const auto volume = camera->gameObject->GetComponent<PostProcessVolume>();
        if (const MotionBlurSettings* blur = volume ? volume->ActiveMotionBlur() : nullptr) {
            motionBlur.Apply(screenSize, blur->shutterAngle);
            blurred = true;
        }
    }
    if (!blurred)
        motionBlur.Reset();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return drawn;
}

int ScenePainter::DrawCamera(const Camera& camera, GpuTextures& textures, GpuMeshes& meshes,
                             const Vector2& screenSize) {
    GLuint framebuffer = 0;
    Vector2 size = screenSize;
    if (camera.targetTexture) {
        framebuffer = textures.Framebuffer(camera.targetTexture);
        if (framebuffer == 0)
            return 0;
        size = camera.TargetSize();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    const RenderSettings& settings = RenderSettings::Active();
    switch (camera.clearFlags) {
        case Camera::ClearFlags::Skybox:
        case Camera::ClearFlags::SolidColor: {
            const Color c = camera.clearFlags == Camera::ClearFlags::Skybox
                                ? settings.skyColor
                                : camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, camera.targetTexture ? c.a : 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case Camera::ClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Nothing:
            break;
    }

    const Frustum frustum = camera.GetFrustum();
    const Vector3 eye = camera.transform->Position();
    std::vector<DrawItem> items;
    for (auto& handle : Runtime::Current().FindObjectsOfType<Renderer>()) {
        Renderer* renderer = handle.Get();
        auto mesh = renderer->DrawnMesh();
        if (!mesh || !renderer->IsVisibleFrom(camera, frustum))
            continue;
        const int queue =
            renderer->SharedMaterial() ? renderer->SharedMaterial()->renderQueue : 2000;
        items.push_back(
            {renderer, mesh, queue, Vector3::Distance(eye, renderer->WorldBounds().center)});
    }
    // Opaque front to back, then transparent back to front.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue)
            return a.queue < b.queue;
        return a.queue >= 3000 ? a.distance > b.distance : a.distance < b.distance;
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    program.Use();
    const Matrix4x4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.m);
    Vector3 lightDirection = Vector3(0.3f, -1.0f, 0.4f).Normalized();
    Color lightColor = Color(0.9f, 0.9f, 0.85f, 1.0f);
    if (const Light* light = Light::MainDirectional()) {
        lightDirection = light->transform->Forward();
        lightColor = light->color * light->intensity;
    }
    glUniform3f(program.Uniform("uLightDirection"), lightDirection.x, lightDirection.y,
                lightDirection.z);
    glUniform3f(program.Uniform("uLightColor"), lightColor.r, lightColor.g, lightColor.b);
    glUniform3f(program.Uniform("uAmbient"), settings.ambientLight.r, settings.ambientLight.g,
                settings.ambientLight.b);
    glUniform3f(program.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    glUniform1i(program.Uniform("uFog"), settings.fog ? 1 : 0);
    glUniform3f(program.Uniform("uFogColor"), settings.fogColor.r, settings.fogColor.g,
                settings.fogColor.b);
    glUniform2f(program.Uniform("uFogRange"), settings.fogStartDistance, settings.fogEndDistance);
    glUniform1i(program.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    const GLint colorAt = program.Uniform("uColor");
    const GLint emissionAt = program.Uniform("uEmission");
    const GLint modelAt = program.Uniform("uModel");

    int drawn = 0;
    for (const DrawItem& item : items) {
        const GpuMeshes::Buffers* buffers = nullptr;
        if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(item.renderer);
            skinned != nullptr && !skinned->BlendShapeWeights().empty())
            buffers = meshes.GetDeformed(skinned, item.mesh, skinned->BlendedVertices());
        else
            buffers = meshes.Get(item.mesh);
        if (buffers == nullptr)
            continue;
        const Matrix4x4 model = item.renderer->transform->LocalToWorldMatrix();
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, model.m);
        glBindVertexArray(buffers->vao);
        const auto& materials = item.renderer->materials;
        for (int sub = 0; sub < item.mesh->SubMeshCount(); ++sub) {
            const auto [first, last] = item.mesh->SubMeshRange(sub);
            if (last <= first)
                continue;
            std::shared_ptr<Material> material;
            if (!materials.empty())
                material = materials[std::min(static_cast<std::size_t>(sub), materials.size() - 1)];
            const Color color = material ? material->color : Color::white;
            const Color emission =
                material && material->emission ? material->emissionColor : Color::black;
            glUniform4f(colorAt, color.r, color.g, color.b, color.a);
            glUniform3f(emissionAt, emission.r, emission.g, emission.b);
            glBindTexture(GL_TEXTURE_2D,
                          material ? textures.Texture(material->mainTexture) : textures.White());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(last - first), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
        }
        ++drawn;
    }
    glBindVertexArray(0);
    precipitation.Draw(camera, viewProjection);
    glDisable(GL_DEPTH_TEST);
    return drawn;
}

}  // namespace Engine
