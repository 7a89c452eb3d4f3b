#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Math/Color.h"

namespace Engine {

// Makes the height field of its object visible: when the tile has loaded, the collider's
// grid becomes a mesh drawn by a mesh renderer on the same object, so the ground seen is
// the ground ridden on.
class TerrainMesh : public Component {
    TAVRIN_COMPONENT(TerrainMesh, Component)
public:
    static void Reflect(TypeBuilder<TerrainMesh>& t);

    Color color = Color(0.42f, 0.55f, 0.30f, 1.0f);

protected:
    void Start() override;
};

}  // namespace Engine
