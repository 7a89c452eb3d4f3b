#pragma once

#include <memory>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Bounds.h"
#include "engine/Math/Color.h"
#include "engine/Math/Matrix4x4.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Ray.h"
#include "engine/Math/Rect.h"
#include "engine/Math/Vector2.h"
#include "engine/Math/Vector3.h"
#include "engine/Render/Frustum.h"

namespace Engine {

class RenderTexture;

// A view into the world, looking along its object's forward axis (+z, left-handed). It draws
// the renderers on the layers of its culling mask that its frustum reaches, into the screen
// or into its target texture. Cameras draw in order of depth, lower first. The main camera is
// the first live camera tagged "MainCamera".
//
// Viewport coordinates run 0..1 from the bottom left; screen coordinates are pixels of
// pixelSize (the screen, or the target texture's size when there is one), origin bottom left.
class Camera : public Component {
    TAVRIN_COMPONENT(Camera, Component)
public:
    static void Reflect(TypeBuilder<Camera>& t);
    static constexpr const char* MainCameraTag = "MainCamera";

    enum class ClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int cullingMask = -1;  // bit n draws layer n
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    float depth = 0.0f;
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // The size of the screen in pixels; the desktop back end writes the window's size here.
    Vector2 pixelSize{1920.0f, 1080.0f};
    std::shared_ptr<RenderTexture> targetTexture;

    // The first live camera tagged "MainCamera", or nullptr.
    static Camera* Main();
    // Every live camera, in drawing order (depth, then creation order).
    static std::vector<Camera*> AllCameras();

    void OnEnable() override;
    void OnDisable() override;

    // The size drawn into: the target texture's, else pixelSize.
    Vector2 TargetSize() const;
    float Aspect() const;
    bool DrawsLayer(int layer) const;

    // Everything the view's matrices are made from, all floats so that two keys compare bit
    // for bit: what a kept answer about the view must be checked against.
    struct ViewKey {
        Vector3 position;
        Quaternion rotation;
        float fieldOfView, nearClipPlane, farClipPlane, orthographicSize, aspect, orthographic;
    };
    struct View {
        ViewKey key;
        Matrix4x4 projection, worldToCamera;
        Frustum frustum;
    };
    // The view's matrices and frustum are worked out once for the camera's pose, field of view,
    // clip planes, projection and aspect, and kept until one of them changes.
    const View& KeptView() const;
    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 WorldToCameraMatrix() const;
    const Frustum& GetFrustum() const;
    // Whether a world box lies at least partly inside the frustum.
    bool CanSee(const Bounds& worldBounds) const;

    // x and y 0..1 across the view, z the distance in front of the camera (negative behind).
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // z is the distance in front of the camera.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Ray ViewportPointToRay(const Vector2& viewport) const;
    Ray ScreenPointToRay(const Vector2& screenPixels) const;

private:
    mutable View view{};
    mutable bool viewKept = false;
};

}  // namespace Engine
