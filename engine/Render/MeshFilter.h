#pragma once

#include <memory>
#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Render/Mesh.h"

namespace Engine {

// Holds the mesh its object's mesh renderer draws. Scene data names a node of a built-in
// model ("model", "modelNode") or a built-in mesh ("builtin"), the fallback when the model
// cannot be had; code may set any mesh.
class MeshFilter : public Component {
    TAVRIN_COMPONENT(MeshFilter, Component)
public:
    static void Reflect(TypeBuilder<MeshFilter>& t);

    std::string builtin;
    std::string model;
    std::string modelNode;
    std::shared_ptr<Mesh> mesh;

protected:
    void Awake() override;
};

}  // namespace Engine
