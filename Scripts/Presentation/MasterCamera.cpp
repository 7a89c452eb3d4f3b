#include "Scripts/Presentation/MasterCamera.h"

#include "Scripts/Presentation/CameraManager.h"
#include "engine/Render/Camera.h"

void MasterCamera::Awake() {
    camera = gameObject->GetComponent<Engine::Camera>();
    if (CameraManager* manager = CameraManager::Instance())
        manager->masterCamera = camera;
}

void MasterCamera::Start() {
    // A manager that woke after this camera still gets it.
    if (CameraManager* manager = CameraManager::Instance(); manager && !manager->masterCamera)
        manager->masterCamera = camera;
}

TAVRIN_REGISTER_COMPONENT(MasterCamera);
