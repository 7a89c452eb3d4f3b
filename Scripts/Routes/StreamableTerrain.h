#pragma once

#include <string>

#include "Scripts/Routes/LoadingMode.h"
#include "engine/Engine.h"

namespace Kelm::Terrain {

// One terrain tile: its full and its light scene, and the box it covers.
struct StreamableTerrain {
    std::string regularSceneName;
    std::string imposterSceneName;
    Engine::Vector3 boundsCenter;
    Engine::Vector3 boundsSize;
    // Kept with the tile; nothing reads or writes them.
    bool regularLoaded = false;
    bool imposterLoaded = false;
    // The mode last decided for the tile.
    LoadingMode loadingMode = LoadingMode::None;

    Engine::Bounds Bounds() const { return Engine::Bounds(boundsCenter, boundsSize); }
};

}  // namespace Kelm::Terrain

namespace Engine {

// Scene data of a tile: an object with the record's field names as keys.
template <>
struct FieldCodec<Kelm::Terrain::StreamableTerrain> {
    static void Read(const nlohmann::json& j, Kelm::Terrain::StreamableTerrain& out,
                     FieldContext& ctx);
    static nlohmann::json Write(const Kelm::Terrain::StreamableTerrain& v, FieldContext& ctx);
};

}  // namespace Engine
