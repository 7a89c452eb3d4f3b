/*
 * Gives the rendering camera the look of whichever camera is active. Awake remembers the volume's
 * own profile and hands the camera to CameraManager, with Start as a second chance for that.
 * LateUpdate then swaps the profile each frame, so originProfile must be saved before the first
 * swap or there would be nothing to fall back on.
 */
#include "Scripts/Presentation/MasterCamera.h"

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/World/World.h"
#include "engine/Render/Camera.h"
#include "engine/Render/PostProcessVolume.h"

void MasterCamera::Awake() {
    camera = gameObject->GetComponent<Engine::Camera>();
    volume = gameObject->GetComponent<Engine::PostProcessVolume>();
    if (const Engine::PostProcessVolume* own = volume.Get())
        originProfile = own->profile;
    // It is posed in world space every frame; a parent would only get in the way.
    transform->SetParent(nullptr, true);
    if (CameraManager* manager = CameraManager::Instance())
        manager->masterCamera = camera;
}

void MasterCamera::Start() {
    // A manager that woke after this camera still gets it.
    if (CameraManager* manager = CameraManager::Instance(); manager && !manager->masterCamera)
        manager->masterCamera = camera;
}

void MasterCamera::LateUpdate() {
    Engine::PostProcessVolume* own = volume.Get();
    if (own == nullptr)
        return;
    const CameraManager* manager = CameraManager::Instance();
    const Engine::PostProcessVolume* onAir =
        manager != nullptr ? manager->ActiveCameraPostProcessVolume() : nullptr;
    own->profile = onAir != nullptr && onAir->profile ? onAir->profile : originProfile;
    // motionBlur points into the profile, so it is looked up again whenever the profile changes;
    // lastProfile holds a reference that keeps the profile alive in between.
    if (own->profile != lastProfile)
        motionBlur =
            own->profile && own->profile->motionBlur ? &*own->profile->motionBlur : nullptr;
    if (motionBlur != nullptr) {
        const World* world = World::Instance();
        // Written every frame, so a changed setting takes effect without a profile change.
        motionBlur->enabled = world != nullptr && world->MotionBlurEnabled;
    }
    lastProfile = own->profile;
}

TAVRIN_REGISTER_COMPONENT(MasterCamera);
