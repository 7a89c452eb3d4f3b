#pragma once

// Switches tree instancing on the loaded terrains. So far it has no terrains to update:
// the terrain dressing comes with the world scenes.
class TerrainInstancingDisabler {
public:
    static void UpdateInstances() {}
};
