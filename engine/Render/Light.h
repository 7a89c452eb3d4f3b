#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Color.h"

namespace Engine {

// A light. The desktop back end lights the scene with the brightest live directional light,
// shining along its object's forward axis.
class Light : public Component {
    TAVRIN_COMPONENT(Light, Component)
public:
    enum class LightType { Spot = 0, Directional = 1, Point = 2 };

    static void Reflect(TypeBuilder<Light>& t);

    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    bool shadows = false;

    // The brightest live directional light, or nullptr.
    static Light* MainDirectional();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
