/*
 * Copies the active camera's position and rotation onto its own transform every frame, and keeps
 * the last pose while no camera is set.
 */
#include "Scripts/Routes/TerrainEye.h"

namespace Kelm::Terrain {

void TerrainEye::Reflect(Engine::TypeBuilder<TerrainEye>& t) {
    t.Field("activeCamera", &TerrainEye::activeCamera);
}

void TerrainEye::Update() {
    if (Engine::GameObject* camera = activeCamera.Get())
        transform->SetPositionAndRotation(camera->transform.Position(),
                                          camera->transform.Rotation());
}

TAVRIN_REGISTER_COMPONENT(TerrainEye);

}  // namespace Kelm::Terrain
