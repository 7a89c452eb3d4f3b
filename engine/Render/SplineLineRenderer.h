#pragma once

#include <string>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Math/Color.h"

namespace Engine {

// Draws the spline on its object as a flat line `widthMultiplier` across, lifted a little
// above it, its colour running from startColor at the first point to endColor at the last.
// Built when it starts and again on Rebuild (after the spline changed).
class SplineLineRenderer : public Component {
    TAVRIN_COMPONENT(SplineLineRenderer, Component)
public:
    static void Reflect(TypeBuilder<SplineLineRenderer>& t);

    float widthMultiplier = 1.0f;
    float lift = 0.5f;
    Color startColor = Color::white;
    Color endColor = Color::white;
    std::string materialName = "Line";

    void Rebuild();

protected:
    void Start() override { Rebuild(); }
};

}  // namespace Engine
