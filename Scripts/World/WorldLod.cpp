/*
 * Forces each LOD group found among a root object's children to level 0.
 */
#include "Scripts/World/World.h"
#include "engine/Render/LODGroup.h"

void World::ForceHighestLOD(Engine::Transform& root) {
    for (const Engine::Handle<Engine::LODGroup>& group :
         root.gameObject->GetComponentsInChildren<Engine::LODGroup>(true))
        group->ForceLOD(0);
}
