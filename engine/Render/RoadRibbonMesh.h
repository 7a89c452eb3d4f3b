#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Math/Color.h"

namespace Engine {

// Draws the road of the spline on its object as a flat band `width` across, built once
// the spline is in place.
class RoadRibbonMesh : public Component {
    TAVRIN_COMPONENT(RoadRibbonMesh, Component)
public:
    static void Reflect(TypeBuilder<RoadRibbonMesh>& t);

    float width = 6.0f;
    Color color = Color(0.22f, 0.22f, 0.24f, 1.0f);

protected:
    void Start() override;
};

}  // namespace Engine
