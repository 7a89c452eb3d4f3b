#pragma once

#include "engine/Engine.h"

namespace Kelm::Terrain {

// The point terrain streaming decides around: it follows the active camera. Until the
// camera registry exists, whoever switches cameras sets `activeCamera`.
class TerrainEye : public Engine::Component {
    TAVRIN_COMPONENT(TerrainEye, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<TerrainEye>& t);
    Engine::Handle<Engine::GameObject> activeCamera;

protected:
    void Update() override;
};

}  // namespace Kelm::Terrain
