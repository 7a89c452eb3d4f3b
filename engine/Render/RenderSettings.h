#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Color.h"

namespace Engine {

// The look of a world scene: sky, ambient light and linear fog. The first live one counts;
// without one the defaults below hold.
class RenderSettings : public Component {
    TAVRIN_COMPONENT(RenderSettings, Component)
public:
    static void Reflect(TypeBuilder<RenderSettings>& t);

    Color skyColor{0.53f, 0.71f, 0.89f, 1.0f};
    Color ambientLight{0.35f, 0.35f, 0.38f, 1.0f};
    bool fog = false;
    Color fogColor{0.7f, 0.75f, 0.8f, 1.0f};
    float fogStartDistance = 200.0f;
    float fogEndDistance = 1500.0f;

    static const RenderSettings& Active();
};

}  // namespace Engine
