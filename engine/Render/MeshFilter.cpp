/*
 * Finds the mesh named in scene data when the component awakes. A mesh set beforehand is kept;
 * otherwise the model node is tried first and the built-in mesh second.
 */
#include "engine/Render/MeshFilter.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Render/BuiltinMeshes.h"
#include "engine/Render/ModelLibrary.h"

namespace Engine {

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.Field("builtin", &MeshFilter::builtin);
    t.Field("model", &MeshFilter::model);
    t.Field("modelNode", &MeshFilter::modelNode);
}

void MeshFilter::Awake() {
    if (!mesh && !model.empty())
        mesh = ModelLibrary::SharedMesh(model, modelNode);
    if (mesh || builtin.empty())
        return;
    mesh = BuiltinMeshes::Shared(builtin);
    // Reached only with a built-in name that was not found.
    if (!mesh)
        Log::Warning("{}: no built-in mesh named \"{}\"", gameObject->name, builtin);
}

TAVRIN_REGISTER_COMPONENT(MeshFilter);

}  // namespace Engine
