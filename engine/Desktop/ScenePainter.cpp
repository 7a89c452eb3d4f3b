/*
 * Draws each camera's view in stages: collect the visible renderers, sort them, group them into
 * instanced draws, upload their data, then issue the draws. Draw gathers the renderers and the
 * main light once, runs DrawCamera for every camera and applies motion blur to screen cameras that
 * ask for it. DrawCamera completes its instance and bone arrays before the first draw call,
 * because the draws refer to them by position. The float layout written by AppendInstance, the
 * attribute constants and the shader's input locations describe the same data and must change
 * together. Working lists are members that are cleared and refilled for each camera.
 */
#include "engine/Desktop/ScenePainter.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/Transform.h"
#include "engine/Desktop/GpuMeshes.h"
#include "engine/Desktop/GpuTextures.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/Light.h"
#include "engine/Render/Mesh.h"
#include "engine/Render/PostProcessVolume.h"
#include "engine/Render/RenderSettings.h"
#include "engine/Render/RenderTexture.h"
#include "engine/Render/Renderer.h"
#include "engine/Render/SkinnedMeshRenderer.h"

namespace Engine {

namespace {

// The world's vertex shader, in two variants: rigid meshes, and skinned ones (SKINNED) whose
// vertices mix blend shapes and follow bones. Each reads only what its meshes have, since a
// software renderer pays for every attribute of every vertex.
const char* VertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
// Per instance: the model matrix's top three rows, the material's colour, its emission with
// the first texel of the instance's bones (-1: at rest).
layout(location = 6) in vec4 iModel0;
layout(location = 7) in vec4 iModel1;
layout(location = 8) in vec4 iModel2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
flat out vec3 vEmission;
#ifdef SKINNED
layout(location = 4) in vec4 aBones;
layout(location = 5) in vec4 aWeights;
// The blend-shape weights (0..1).
layout(location = 11) in vec4 iShapes0;
layout(location = 12) in vec4 iShapes1;
// Three texels a bone: the rows of its matrix.
uniform samplerBuffer uBones;
uniform int uBoneCount;
// One texel a vertex a shape: its offset.
uniform samplerBuffer uShapes;
uniform int uShapeCount;
uniform int uVertexCount;
mat4 Bone(int first, int bone) {
    int at = first + 3 * bone;
    return transpose(mat4(texelFetch(uBones, at), texelFetch(uBones, at + 1),
                          texelFetch(uBones, at + 2), vec4(0.0, 0.0, 0.0, 1.0)));
}
#endif
void main() {
    vec3 position = aPosition;
    vec3 normal = aNormal;
#ifdef SKINNED
    float shapes[8] = float[8](iShapes0.x, iShapes0.y, iShapes0.z, iShapes0.w,
                               iShapes1.x, iShapes1.y, iShapes1.z, iShapes1.w);
    for (int s = 0; s < uShapeCount; ++s) {
        if (shapes[s] != 0.0)
            position += shapes[s] * texelFetch(uShapes, s * uVertexCount + gl_VertexID).xyz;
    }
    int first = int(iEmission.w);
    if (first >= 0) {
        mat4 skin = mat4(0.0);
        float total = 0.0;
        for (int k = 0; k < 4; ++k) {
            int bone = int(aBones[k]);
            if (aWeights[k] > 0.0 && bone < uBoneCount) {
                skin += Bone(first, bone) * aWeights[k];
                total += aWeights[k];
            }
        }
        if (total > 0.0) {
            skin /= total;
            position = (skin * vec4(position, 1.0)).xyz;
            normal = mat3(skin) * normal;
        }
    }
#endif
    mat4 model = transpose(mat4(iModel0, iModel1, iModel2, vec4(0.0, 0.0, 0.0, 1.0)));
    vec4 world = model * vec4(position, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * normal;
    vColor = aColor * iColor;
    vUv = aUv;
    vEmission = iEmission.rgb;
    gl_Position = uViewProjection * world;
}
)";

// GLSL wants the #version line before any other code, so the defines go between it and the source
// rather than in front.
std::string Variant(const char* defines, const char* source) {
    return std::string("#version 330 core\n") + defines + source;
}

// Fog grows linearly with distance: with a range of 10 to 60, a point 35 away is half fog. The
// lower bound of 0.001 avoids a division by zero when both ends are equal, which turns the fog
// into a hard edge. Fog leaves the alpha alone.
const char* FragmentShader = R"(
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
flat in vec3 vEmission;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(uTexture, vUv) * vColor;
    vec3 n = normalize(vNormal);
    // Two-sided parts show their back faces too: light whichever side faces the light.
    float diffuse = abs(dot(n, -uLightDirection));
    vec3 lit = albedo.rgb * (uAmbient + uLightColor * diffuse) + vEmission;
    if (uFog != 0) {
        float d = distance(vWorld, uCameraPosition);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        lit = mix(lit, uFogColor, f);
    }
    fragColor = vec4(lit, albedo.a);
}
)";

// Floats an instance: model matrix rows 12, colour 4, emission 3 and first bone texel 1, shape
// weights 8 (read by the skinned variant alone).
constexpr int InstanceFloats = 28;
// Location of iModel0 in the vertex shader. Rigid draws use locations 6 to 10, skinned ones 6 to
// 12, four floats each.
constexpr GLuint FirstInstanceAttribute = 6;
constexpr int RigidInstanceAttributes = 5;
constexpr int SkinnedInstanceAttributes = 7;
// Must match the step of three texels a bone in the shader's Bone function.
constexpr int BoneTexels = 3;

// One visible renderer for the camera being drawn. The shared pointer keeps its mesh alive until
// the list is cleared at the end of DrawCamera.
struct DrawItem {
    Renderer* renderer;
    Matrix4x4 model;
    const SkinnedMeshRenderer* skinned;
    std::shared_ptr<const Mesh> mesh;
    const GpuMeshes::Buffers* buffers;
    int queue;
    float distance;
    float groupDistance;  // the nearest of its mesh's opaque items
    int firstBone;        // texel, or -1 when it rests
    bool shaped;          // blend shapes mixed in the shader
};

// One instanced draw: a part of a mesh with one texture for a run of instances.
struct InstancedDraw {
    const GpuMeshes::Buffers* buffers;
    std::size_t first, last;  // index range
    GLuint texture;
    // Counted in whole instances, not floats, from the start of the camera's instance array.
    std::size_t firstInstance, instanceCount;
    int shapeCount;
    int boneCount;
    bool backFacesHidden;
};

// Decides both order and grouping: queue 2999 still sorts front to back as opaque, 3000 sorts back
// to front.
bool IsTransparent(int queue) {
    return queue >= 3000;
}

// Appends the data of an instance drawn with `material` (its part's).
void AppendInstance(std::vector<float>& out, const DrawItem& item, const Material* material) {
    // Written row by row, which is why the shader transposes the matrix it rebuilds.
    for (int row = 0; row < 3; ++row)
        out.insert(out.end(), {item.model(row, 0), item.model(row, 1), item.model(row, 2),
                               item.model(row, 3)});
    // Without a material the instance is white and emits nothing, so the vertex colours and
    // texture show unchanged.
    const Color color = material ? material->color : Color::white;
    const Color emission = material && material->emission ? material->emissionColor : Color::black;
    out.insert(out.end(), {color.r, color.g, color.b, color.a, emission.r, emission.g, emission.b,
                           static_cast<float>(item.firstBone)});
    // Weights are kept as percentages, so 50 becomes 0.5; those beyond the shader's slots are
    // dropped. The zeros are appended even for unshaped items, since each instance must fill
    // exactly InstanceFloats.
    float shapes[GpuMeshes::MaxGpuShapes] = {};
    if (item.shaped) {
        const auto& weights = item.skinned->BlendShapeWeights();
        for (std::size_t s = 0; s < weights.size() && s < std::size(shapes); ++s)
            shapes[s] = weights[s] / 100.0f;
    }
    out.insert(out.end(), std::begin(shapes), std::end(shapes));
}

// The matrices' top three rows; false when every one is the identity (the mesh rests).
bool AppendBones(std::vector<float>& out, const std::vector<Matrix4x4>& matrices) {
    // Checked before anything is appended, so a resting mesh takes no room in the bone buffer and
    // can be drawn by the cheaper rigid variant.
    bool moved = false;
    for (const Matrix4x4& m : matrices)
        moved = moved || !(m == Matrix4x4::identity);
    if (!moved)
        return false;
    for (const Matrix4x4& m : matrices)
        for (int row = 0; row < BoneTexels; ++row)
            out.insert(out.end(), {m(row, 0), m(row, 1), m(row, 2), m(row, 3)});
    return true;
}

}  // namespace

// The camera's draw lists, kept between frames so their memory is reused.
struct ScenePainter::Lists {
    std::vector<DrawItem> items;
    // Distance of the closest opaque item for each set of buffers, used to order whole groups.
    std::unordered_map<const GpuMeshes::Buffers*, float> nearest;
    std::vector<InstancedDraw> draws;
    // The second value is an index into items, so items must not be reordered while this is in
    // use.
    std::vector<std::pair<GLuint, std::size_t>> byTexture;  // texture, item
};

ScenePainter::ScenePainter()
    : rigid(Variant("", VertexShader).c_str(), Variant("", FragmentShader).c_str()),
      skinned(Variant("#define SKINNED 1\n", VertexShader).c_str(),
              Variant("", FragmentShader).c_str()),
      lists(std::make_unique<Lists>()) {
    // Starts at zero so that a failed query leaves no room for bones, and skinned meshes are then
    // drawn at rest.
    GLint texels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &texels);
    maxBoneTexels = static_cast<std::size_t>(std::max(texels, 0));
    glGenBuffers(1, &instanceBuffer);
    glGenBuffers(1, &boneBuffer);
    glGenTextures(1, &boneTexture);
    glBindBuffer(GL_TEXTURE_BUFFER, boneBuffer);
    // One blank texel gives the buffer texture some storage before any bones are uploaded.
    const float none[4] = {};
    glBufferData(GL_TEXTURE_BUFFER, sizeof none, none, GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_BUFFER, boneTexture);
    // Ties the texture to the buffer object itself, so later glBufferData calls on that buffer
    // reach the shader without attaching it again.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, boneBuffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

// Defined here because destroying the unique_ptr needs the full definition of Lists. The OpenGL
// context must still be current.
ScenePainter::~ScenePainter() {
    glDeleteTextures(1, &boneTexture);
    glDeleteBuffers(1, &boneBuffer);
    glDeleteBuffers(1, &instanceBuffer);
}

int ScenePainter::Draw(GpuTextures& textures, GpuMeshes& meshes, const Vector2& screenSize) {
    int drawn = 0;
    // Adds up over all cameras of this call.
    drawCalls = 0;
    bool blurred = false;
    bool listed = false;
    for (Camera* camera : Camera::AllCameras()) {
        // Done before DrawCamera, which asks the camera for its frustum and projection.
        if (!camera->targetTexture)
            camera->pixelSize = screenSize;
        if (!listed) {
            // Every camera sees the same renderers and light this frame: gathered once.
            Renderer::Live(renderers);
            mainLight = Light::MainDirectional();
            listed = true;
        }
        drawn += DrawCamera(*camera, textures, meshes, screenSize);
        // Cameras with a target texture are not blurred and leave the history untouched.
        if (camera->targetTexture)
            continue;
        const auto volume = camera->gameObject->GetComponent<PostProcessVolume>();
        if (const MotionBlurSettings* blur = volume ? volume->ActiveMotionBlur() : nullptr) {
            // Applied right after this camera's picture is complete, so a later screen camera
            // draws over the blurred result.
            motionBlur.Apply(screenSize, blur->shutterAngle);
            blurred = true;
        }
    }
    // Drops the old history, which would otherwise show up as a ghost when blur is switched on
    // again.
    if (!blurred)
        motionBlur.Reset();
    // The last camera may have left its texture's framebuffer bound; whatever draws next gets the
    // screen.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return drawn;
}

// Returns how many renderers passed the visibility and buffer checks, including those whose
// material is fully transparent and which add no draw.
int ScenePainter::DrawCamera(const Camera& camera, GpuTextures& textures, GpuMeshes& meshes,
                             const Vector2& screenSize) {
    GLuint framebuffer = 0;
    Vector2 size = screenSize;
    if (camera.targetTexture) {
        framebuffer = textures.Framebuffer(camera.targetTexture);
        // Zero is also the name of the screen's framebuffer, so going on would paint this camera
        // over the screen.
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
            // The screen gets an opaque alpha, while a target texture keeps the alpha of the
            // chosen colour.
            glClearColor(c.r, c.g, c.b, camera.targetTexture ? c.a : 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours already there but forgets their depth, so this camera's meshes land on
        // top of them.
        case Camera::ClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Nothing:
            break;
    }

    const Frustum frustum = camera.GetFrustum();
    const Vector3 eye = camera.transform->Position();
    std::vector<DrawItem>& items = lists->items;
    items.clear();
    boneRows.clear();
    // The visibility rule of Renderer::IsVisibleFrom, with each level-of-detail group's level
    // worked out once for the camera (not once for each of its renderers), and a renderer's
    // bounds only for those its group shows.
    groupLevels.clear();
    // Gives the bounds of a renderer the camera sees, or nothing. The bounds come last because the
    // earlier tests can reject a renderer without them.
    const auto visibleBounds = [&](const Renderer& renderer) -> std::optional<Bounds> {
        if (renderer.IsDestroyed() || !renderer.IsActiveAndEnabled() ||
            !camera.DrawsLayer(renderer.gameObject->layer))
            return std::nullopt;
        if (const LODGroup* group = LODGroup::Owning(renderer)) {
            // `made` is true for the first renderer of a group only; the others read the level
            // already stored.
            auto [at, made] = groupLevels.try_emplace(group, 0);
            if (made)
                at->second = group->ActiveLevel(camera);
            if (!group->ShowsRendererAt(renderer, at->second))
                return std::nullopt;
        }
        Bounds bounds = renderer.WorldBounds();
        if (!frustum.Intersects(bounds))
            return std::nullopt;
        return bounds;
    };
    for (Renderer* renderer : renderers) {
        const std::optional<Bounds> bounds = visibleBounds(*renderer);
        if (!bounds)
            continue;
        auto mesh = renderer->DrawnMesh();
        if (!mesh)
            continue;
        const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(renderer);
        const bool weighted = skinned != nullptr && !skinned->BlendShapeWeights().empty();
        const GpuMeshes::Buffers* buffers = meshes.Get(mesh);
        // Shapes the shader cannot mix are mixed on the CPU, into buffers of the renderer's own.
        if (buffers != nullptr && weighted && mesh->BlendShapeCount() > 0 &&
            buffers->shapeCount == 0)
            buffers = meshes.GetDeformed(skinned, mesh, skinned->BlendShapeVersion(),
                                         [skinned] { return skinned->BlendedVertices(); });
        if (buffers == nullptr)
            continue;
        int firstBone = -1;
        // SkinMatrices must run first, as it fills `skin`, whose size the limit test reads. With a
        // limit of 65536 texels and 65500 taken, a mesh of 20 bones needs 60 more and stays at
        // rest; a smaller one after it may still fit.
        if (skinned != nullptr && skinned->SkinMatrices(skin) &&
            boneRows.size() / 4 + skin.size() * BoneTexels <= maxBoneTexels) {
            // Taken before AppendBones grows the array: four floats make a texel, so this is where
            // the mesh's first bone will land.
            const auto texel = static_cast<int>(boneRows.size() / 4);
            if (AppendBones(boneRows, skin))
                firstBone = texel;
        }
        // A renderer without a material counts as opaque.
        const int queue =
            renderer->SharedMaterial() ? renderer->SharedMaterial()->renderQueue : 2000;
        // Measured to the centre of the bounds, so a large mesh may reach closer to the eye than
        // this says.
        const float distance = Vector3::Distance(eye, bounds->center);
        items.push_back({renderer, renderer->transform->LocalToWorldMatrix(), skinned, mesh,
                         buffers, queue, distance, distance, firstBone,
                         weighted && buffers->shapeCount > 0});
    }
    // Opaque meshes nearest first, each mesh's renderers together and front to back among
    // themselves; then transparent ones back to front.
    auto& nearest = lists->nearest;
    // Two passes are needed: a group's smallest distance is known only after every item has been
    // seen, and the sort needs it on each of them.
    nearest.clear();
    for (const DrawItem& item : items) {
        if (IsTransparent(item.queue))
            continue;
        auto [at, made] = nearest.emplace(item.buffers, item.distance);
        if (!made)
            at->second = std::min(at->second, item.distance);
    }
    for (DrawItem& item : items) {
        if (!IsTransparent(item.queue))
            item.groupDistance = nearest[item.buffers];
    }
    // With mesh A at 3 and 20 and mesh B at 8, the opaque order is A3, A20, B8: A goes first as a
    // group because its nearest item is closest. Transparent items at the same distance keep the
    // order they were gathered in.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue)
            return a.queue < b.queue;
        // Both queues are equal by now, so testing one of them is enough.
        if (IsTransparent(a.queue))
            return a.distance > b.distance;
        if (a.groupDistance != b.groupDistance)
            return a.groupDistance < b.groupDistance;
        // Two meshes with the same group distance would otherwise mix and break up the runs merged
        // below. std::less gives pointers to unrelated objects a consistent order, which plain <
        // does not promise.
        if (a.buffers != b.buffers)
            return std::less<>()(a.buffers, b.buffers);
        return a.distance < b.distance;
    });

    // The instanced draws: runs of one mesh in one queue; a transparent mesh of several parts
    // alone, so its parts blend over each other in its own order.
    instances.clear();
    std::vector<InstancedDraw>& draws = lists->draws;
    draws.clear();
    auto& byTexture = lists->byTexture;
    for (std::size_t begin = 0; begin < items.size();) {
        const DrawItem& lead = items[begin];
        std::size_t end = begin + 1;
        // Only neighbours merge: transparent single-part meshes sorted as A, A, B, A make three
        // runs.
        const bool mergeable = !IsTransparent(lead.queue) || lead.mesh->SubMeshCount() == 1;
        while (mergeable && end < items.size() && items[end].buffers == lead.buffers &&
               items[end].queue == lead.queue)
            ++end;
        // One moving or shaped instance puts the whole run on the skinned variant. Resting
        // instances in it carry a first bone of -1 and zero weights, which the shader skips.
        int shapeCount = 0, boneCount = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (items[i].shaped)
                shapeCount = lead.buffers->shapeCount;
            if (items[i].skinned != nullptr && items[i].firstBone >= 0)
                boneCount =
                    std::max(boneCount, static_cast<int>(items[i].skinned->Bones().BoneCount()));
        }
        for (int sub = 0; sub < lead.mesh->SubMeshCount(); ++sub) {
            const auto [first, last] = lead.mesh->SubMeshRange(sub);
            if (last <= first)
                continue;
            byTexture.clear();
            for (std::size_t i = begin; i < end; ++i) {
                const auto& materials = items[i].renderer->materials;
                // A mesh with more parts than materials uses the last material for the rest: three
                // parts with two materials take 0, 1, 1. An empty slot is drawn white.
                const Material* material =
                    materials.empty()
                        ? nullptr
                        : materials[std::min(static_cast<std::size_t>(sub), materials.size() - 1)]
                              .get();
                // A fully transparent material marks a part that is not worn: nothing to draw.
                if (material != nullptr && material->color.a <= 0.0f)
                    continue;
                byTexture.emplace_back(
                    material ? textures.Texture(material->mainTexture) : textures.White(), i);
            }
            // Brings equal textures together so that they share a draw: in an opaque run, textures
            // 7, 4, 7 need two draws instead of three. Items with the same texture keep their
            // order.
            std::stable_sort(byTexture.begin(), byTexture.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t t = 0; t < byTexture.size();) {
                // The first instance is read from the array's size before this draw's own are
                // appended: 84 floats in it means this draw starts at instance 3.
                InstancedDraw draw{lead.buffers,
                                   first,
                                   last,
                                   byTexture[t].first,
                                   instances.size() / InstanceFloats,
                                   0,
                                   shapeCount,
                                   boneCount,
                                   !lead.mesh->IsDoubleSided(sub)};
                for (; t < byTexture.size() && byTexture[t].first == draw.texture; ++t) {
                    const DrawItem& item = items[byTexture[t].second];
                    // Must pick the material by the same rule as the loop above, or an instance
                    // would be drawn with another material's texture.
                    const auto& materials = item.renderer->materials;
                    AppendInstance(instances, item,
                                   materials.empty()
                                       ? nullptr
                                       : materials[std::min(static_cast<std::size_t>(sub),
                                                            materials.size() - 1)]
                                             .get());
                    ++draw.instanceCount;
                }
                draws.push_back(draw);
            }
        }
        // At least one past the old start, so the loop moves on even when a run added no draws.
        begin = end;
    }

    glEnable(GL_DEPTH_TEST);
    // Lets a surface at exactly the same depth as one already drawn pass, rather than lose to it.
    glDepthFunc(GL_LEQUAL);
    // Meshes keep the engine's left-handed winding: a front face runs clockwise seen from the
    // eye, and so it reaches the screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    // Mirrors the OpenGL state just set; the draw loop changes that state only when a draw differs
    // from it.
    bool culling = false;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Applied from right to left: world to camera space, then to clip space.
    const Matrix4x4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    // Stands in when the scene has no main light, shining mostly downwards. It is normalized
    // because the shader uses it in a dot product as it is.
    Vector3 lightDirection = Vector3(0.3f, -1.0f, 0.4f).Normalized();
    Color lightColor = Color(0.9f, 0.9f, 0.85f, 1.0f);
    if (const Light* light = mainLight) {
        lightDirection = light->transform->Forward();
        lightColor = light->color * light->intensity;
    }
    // Uniform values belong to a program, so both get the full set here and the draw loop can
    // switch between them without sending it again.
    for (const GlProgram* variant : {&rigid, &skinned}) {
        variant->Use();
        glUniformMatrix4fv(variant->Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.m);
        glUniform3f(variant->Uniform("uLightDirection"), lightDirection.x, lightDirection.y,
                    lightDirection.z);
        glUniform3f(variant->Uniform("uLightColor"), lightColor.r, lightColor.g, lightColor.b);
        glUniform3f(variant->Uniform("uAmbient"), settings.ambientLight.r, settings.ambientLight.g,
                    settings.ambientLight.b);
        glUniform3f(variant->Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
        glUniform1i(variant->Uniform("uFog"), settings.fog ? 1 : 0);
        glUniform3f(variant->Uniform("uFogColor"), settings.fogColor.r, settings.fogColor.g,
                    settings.fogColor.b);
        glUniform2f(variant->Uniform("uFogRange"), settings.fogStartDistance,
                    settings.fogEndDistance);
        glUniform1i(variant->Uniform("uTexture"), 0);
        // Each sampler needs a unit of its own even when a draw has no shapes: OpenGL refuses to
        // draw when samplers of different types share a unit. The units match the glActiveTexture
        // calls below.
        glUniform1i(variant->Uniform("uBones"), 1);
        glUniform1i(variant->Uniform("uShapes"), 2);
    }
    glActiveTexture(GL_TEXTURE0);
    const GLint shapeCountAt = skinned.Uniform("uShapeCount");
    const GLint vertexCountAt = skinned.Uniform("uVertexCount");
    const GLint boneCountAt = skinned.Uniform("uBoneCount");

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)),
                 instances.data(), GL_STREAM_DRAW);
    // With no moved bones the buffer keeps its old contents, which no instance reads as they all
    // carry -1.
    if (!boneRows.empty()) {
        glBindBuffer(GL_TEXTURE_BUFFER, boneBuffer);
        glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(boneRows.size() * sizeof(float)),
                     boneRows.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_TEXTURE_BUFFER, 0);
    }
    // What a rigid mesh's bone attributes read: no bone, no weight.
    glVertexAttrib4f(4, 0, 0, 0, 0);
    glVertexAttrib4f(5, 0, 0, 0, 0);
    // The bones stay on unit 1 for the whole camera. Unit 0 is made active again because the loop
    // binds each draw's colour texture to the active unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, boneTexture);
    glActiveTexture(GL_TEXTURE0);
    const GLsizei stride = InstanceFloats * sizeof(float);
    // Null makes the first draw choose its program, whatever the uniform loop left in use.
    const GlProgram* inUse = nullptr;
    for (const InstancedDraw& draw : draws) {
        // Only instances whose bones moved or whose shapes are mixed need the skinned variant.
        const bool deforms = draw.boneCount > 0 || draw.shapeCount > 0;
        const GlProgram* variant = deforms ? &skinned : &rigid;
        if (variant != inUse) {
            variant->Use();
            inUse = variant;
        }
        if (draw.backFacesHidden != culling) {
            culling = draw.backFacesHidden;
            if (culling)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        // Bound before the attribute calls, which are recorded in the bound vertex array.
        glBindVertexArray(draw.buffers->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const int attributes = deforms ? SkinnedInstanceAttributes : RigidInstanceAttributes;
        for (int a = 0; a < SkinnedInstanceAttributes; ++a) {
            const GLuint at = FirstInstanceAttribute + static_cast<GLuint>(a);
            // An earlier skinned draw of the same mesh may have left the shape attributes enabled
            // in this vertex array, so rigid draws switch them off.
            if (a >= attributes) {
                glDisableVertexAttribArray(at);
                continue;
            }
            glEnableVertexAttribArray(at);
            // The draw call has no base instance, so the offset selects the first one. For
            // instance 2 and attribute 3, the colour, it is (2 * 28 + 12) * 4 = 272 bytes. The
            // pointer refers to the buffer bound to GL_ARRAY_BUFFER at this moment.
            glVertexAttribPointer(
                at, 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<const void*>((draw.firstInstance * InstanceFloats + 4 * a) *
                                              sizeof(float)));
            // Moves on once an instance instead of once a vertex.
            glVertexAttribDivisor(at, 1);
        }
        // Only the skinned program has these uniforms, and it is the one in use here.
        if (deforms) {
            glUniform1i(shapeCountAt, draw.shapeCount);
            glUniform1i(vertexCountAt, draw.buffers->vertexCount);
            glUniform1i(boneCountAt, draw.boneCount);
        }
        // Skipped without shapes, as a shape count of zero keeps the shader from reading that
        // texture.
        if (draw.shapeCount > 0) {
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_BUFFER, draw.buffers->shapeTexture);
            glActiveTexture(GL_TEXTURE0);
        }
        glBindTexture(GL_TEXTURE_2D, draw.texture);
        // The index offset is in bytes: a part starting at index 300 begins 1200 bytes into the
        // index buffer, which comes from the mesh's vertex array.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(draw.last - draw.first),
                                GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(draw.first * sizeof(std::uint32_t)),
                                static_cast<GLsizei>(draw.instanceCount));
        ++drawCalls;
    }
    // Keeps later attribute calls from changing the last mesh's vertex array.
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    // Comes after the meshes and before the depth test goes off, so drops blend over the finished
    // picture and are hidden by what stands in front of them.
    precipitation.Draw(camera, viewProjection);
    glDisable(GL_DEPTH_TEST);
    // Counted before the list is cleared.
    const int drawn = static_cast<int>(items.size());
    // The meshes are not held past the frame.
    items.clear();
    return drawn;
}

}  // namespace Engine
