/*
 * Finds the live cameras, orders them for drawing and converts points between world, viewport and
 * screen. Matrices and frustum come from KeptView, which rebuilds them when its key no longer
 * matches the camera's values. Screen conversions scale by TargetSize and pass through the
 * viewport ones. AllCameras reads the runtime's tracked components, which OnEnable and OnDisable
 * keep up to date.
 */
#include "engine/Render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/Transform.h"
#include "engine/Math/SameBits.h"
#include "engine/Render/RenderTexture.h"

namespace Engine {

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("pixelSize", &Camera::pixelSize);
}

Camera* Camera::Main() {
    for (const auto& object : Runtime::Current().FindObjectsWithTag(MainCameraTag)) {
        // Depth plays no part: the first tagged object with an enabled camera wins.
        if (auto camera = object->GetComponent<Camera>(); camera && camera->IsActiveAndEnabled())
            return camera.Get();
    }
    return nullptr;
}

void Camera::OnEnable() {
    gameObject->Owner().Track(*this);
}

void Camera::OnDisable() {
    gameObject->Owner().Untrack(*this);
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> cameras;
    for (Component* tracked : Runtime::Current().Tracked(StaticType())) {
        auto* camera = static_cast<Camera*>(tracked);
        if (camera->IsActiveAndEnabled() && !camera->gameObject->DestroyQueued())
            cameras.push_back(camera);
    }
    // Creation order: objects are numbered as they are made.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth)
            return a->depth < b->depth;
        return a->gameObject->InstanceId() < b->gameObject->InstanceId();
    });
    return cameras;
}

Vector2 Camera::TargetSize() const {
    if (targetTexture)
        return {static_cast<float>(targetTexture->Width()),
                static_cast<float>(targetTexture->Height())};
    return pixelSize;
}

float Camera::Aspect() const {
    const Vector2 size = TargetSize();
    // A size of zero, in either direction, gives 1 instead of a division by zero.
    return size.x > 0.0f && size.y > 0.0f ? size.x / size.y : 1.0f;
}

bool Camera::DrawsLayer(int layer) const {
    // The range is tested before the shift, which is undefined for negative counts or counts of 32
    // and more.
    return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0;
}

const Camera::View& Camera::KeptView() const {
    // The projection flag is stored as a float so that the key is 3 + 4 + 6 = 13 floats. Padding
    // bytes could differ between equal keys and defeat the bitwise comparison.
    const ViewKey key{
        transform->Position(), transform->Rotation(), fieldOfView, nearClipPlane,
        farClipPlane,          orthographicSize,      Aspect(),    orthographic ? 1.0f : 0.0f};
    static_assert(sizeof(ViewKey) == 13 * sizeof(float), "a key without padding");
    // Callers get a reference to the member, so a later call after a change overwrites what they
    // hold.
    if (viewKept && SameBits(key, view.key))
        return view;
    // Keeps the depth range above zero: near 0.3 with far 0.1 is built as 0.3 to 0.301.
    const float zNear = std::max(nearClipPlane, 1e-4f);
    const float zFar = std::max(farClipPlane, zNear + 1e-3f);
    if (orthographic) {
        const float halfHeight = orthographicSize;
        const float halfWidth = halfHeight * key.aspect;
        view.projection =
            Matrix4x4::Ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, zNear, zFar);
    } else {
        view.projection = Matrix4x4::Perspective(fieldOfView, key.aspect, zNear, zFar);
    }
    // The scale is fixed at one, so scaling the object does not distort the view.
    view.worldToCamera = Matrix4x4::TRS(key.position, key.rotation, Vector3::one).inverse();
    // With the camera matrix included the planes are in world space, so CanSee can test world
    // boxes directly.
    view.frustum = Frustum::FromMatrix(view.projection * view.worldToCamera);
    view.key = key;
    viewKept = true;
    return view;
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return KeptView().projection;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    return KeptView().worldToCamera;
}

const Frustum& Camera::GetFrustum() const {
    return KeptView().frustum;
}

bool Camera::CanSee(const Bounds& worldBounds) const {
    return GetFrustum().Intersects(worldBounds);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 view = WorldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = ProjectionMatrix() * Vector4(view, 1.0f);
    const float w = orthographic ? 1.0f : (clip.w != 0.0f ? clip.w : 1e-6f);
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Vector2 size = TargetSize();
    return {v.x * size.x, v.y * size.y, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float ndcX = viewport.x * 2.0f - 1.0f;
    const float ndcY = viewport.y * 2.0f - 1.0f;
    Vector3 local;
    if (orthographic) {
        local = {ndcX * orthographicSize * Aspect(), ndcY * orthographicSize, viewport.z};
    } else {
        // Half the view's height at distance 1, which grows with distance: 60 degrees gives about
        // 0.577, so 5.77 at z = 10.
        const float halfHeight = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        local = {ndcX * halfHeight * Aspect() * viewport.z, ndcY * halfHeight * viewport.z,
                 viewport.z};
    }
    return transform->Position() + transform->Rotation() * local;
}

Ray Camera::ViewportPointToRay(const Vector2& viewport) const {
    const Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    // Orthographic rays are parallel and start at the near distance; perspective rays all start at
    // the camera and pass through the near point.
    if (orthographic)
        return Ray(nearPoint, transform->Forward());
    return Ray(transform->Position(), nearPoint - transform->Position());
}

Ray Camera::ScreenPointToRay(const Vector2& screenPixels) const {
    const Vector2 size = TargetSize();
    // With no width or height the ray goes through the middle of that axis.
    return ViewportPointToRay({size.x > 0.0f ? screenPixels.x / size.x : 0.5f,
                               size.y > 0.0f ? screenPixels.y / size.y : 0.5f});
}

TAVRIN_REGISTER_COMPONENT(Camera);

}  // namespace Engine
