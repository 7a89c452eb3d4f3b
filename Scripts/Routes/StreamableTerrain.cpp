/*
 * Reads and writes a terrain tile as a JSON object. Read passes each known key through ReadKey,
 * which leaves the field as it was when the key is absent, so older or partial data keeps the
 * tile's existing values.
 */
#include "Scripts/Routes/StreamableTerrain.h"

namespace Engine {

namespace {

template <typename T>
void ReadKey(const nlohmann::json& j, const char* key, T& out, FieldContext& ctx) {
    if (!j.contains(key))
        return;
    try {
        FieldCodec<T>::Read(j[key], out, ctx);
    } catch (const FieldError& e) {
        // Puts the key in front of the message, so an error deep in a tile still tells which field
        // was bad.
        throw FieldError(std::string(key) + ": " + e.what());
    }
}

}  // namespace

// Fields are filled in one by one, so a throw at boundsSize leaves the names and boundsCenter
// already replaced.
void FieldCodec<Kelm::Terrain::StreamableTerrain>::Read(const nlohmann::json& j,
                                                        Kelm::Terrain::StreamableTerrain& out,
                                                        FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError("expected a terrain tile object");
    ReadKey(j, "regularSceneName", out.regularSceneName, ctx);
    ReadKey(j, "imposterSceneName", out.imposterSceneName, ctx);
    ReadKey(j, "boundsCenter", out.boundsCenter, ctx);
    ReadKey(j, "boundsSize", out.boundsSize, ctx);
    ReadKey(j, "regularLoaded", out.regularLoaded, ctx);
    ReadKey(j, "imposterLoaded", out.imposterLoaded, ctx);
    ReadKey(j, "loadingMode", out.loadingMode, ctx);
}

nlohmann::json FieldCodec<Kelm::Terrain::StreamableTerrain>::Write(
    const Kelm::Terrain::StreamableTerrain& v, FieldContext& ctx) {
    // The mode is written as its number.
    return {{"regularSceneName", v.regularSceneName},
            {"imposterSceneName", v.imposterSceneName},
            {"boundsCenter", FieldCodec<Vector3>::Write(v.boundsCenter, ctx)},
            {"boundsSize", FieldCodec<Vector3>::Write(v.boundsSize, ctx)},
            {"regularLoaded", v.regularLoaded},
            {"imposterLoaded", v.imposterLoaded},
            {"loadingMode", static_cast<int>(v.loadingMode)}};
}

}  // namespace Engine
