#include "engine/Render/Light.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"

namespace Engine {

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows);
}

Light* Light::MainDirectional() {
    Light* best = nullptr;
    for (auto& light : Runtime::Current().FindObjectsOfType<Light>()) {
        if (light->type == LightType::Directional && light->IsActiveAndEnabled() &&
            (best == nullptr || light->intensity > best->intensity))
            best = light.Get();
    }
    return best;
}

TAVRIN_REGISTER_COMPONENT(Light);

}  // namespace Engine
