/*
 * Converts between world points and view positions for a perspective camera, using the vertical
 * field of view, pixelSize and the object's transform. Main picks the first enabled camera with
 * the main tag.
 */
#include "Scripts/UI/ViewCamera.h"

#include <cmath>

void ViewCamera::Reflect(Engine::TypeBuilder<ViewCamera>& t) {
    t.Field("fieldOfView", &ViewCamera::fieldOfView)
        .Field("nearClipPlane", &ViewCamera::nearClipPlane)
        .Field("farClipPlane", &ViewCamera::farClipPlane)
        .Field("pixelSize", &ViewCamera::pixelSize);
}

ViewCamera* ViewCamera::Main() {
    for (const auto& object : Engine::Runtime::Current().FindObjectsWithTag(MainCameraTag)) {
        if (auto camera = object->GetComponent<ViewCamera>(); camera && camera->Enabled())
            return camera.Get();
    }
    return nullptr;
}

Engine::Vector3 ViewCamera::WorldToViewportPoint(const Engine::Vector3& world) const {
    const Engine::Vector3 local = transform->InverseTransformPoint(world);
    const float halfHeight = std::tan(fieldOfView * 0.5f * Engine::Mathf::Deg2Rad);
    // Stands in for a zero depth to avoid dividing by zero; the returned z stays the real one,
    // negative behind the camera.
    const float depth = local.z != 0.0f ? local.z : 1e-6f;
    const float ndcX = local.x / (depth * halfHeight * Aspect());
    const float ndcY = local.y / (depth * halfHeight);
    return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, local.z};
}

Engine::Ray ViewCamera::ScreenPointToRay(const Engine::Vector2& screenPixels) const {
    const float halfHeight = std::tan(fieldOfView * 0.5f * Engine::Mathf::Deg2Rad);
    // A pixelSize of zero falls back to the middle of the view. At 1920 by 1080, pixel (960, 540)
    // gives 0.5 on both axes and a local direction of (0, 0, 1), straight ahead.
    const float vx = pixelSize.x > 0.0f ? screenPixels.x / pixelSize.x : 0.5f;
    const float vy = pixelSize.y > 0.0f ? screenPixels.y / pixelSize.y : 0.5f;
    const Engine::Vector3 local{(vx * 2.0f - 1.0f) * halfHeight * Aspect(),
                                (vy * 2.0f - 1.0f) * halfHeight, 1.0f};
    return Engine::Ray(transform->Position(), transform->TransformDirection(local));
}

TAVRIN_REGISTER_COMPONENT(ViewCamera);
