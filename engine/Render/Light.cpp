/*
 * Has enabled lights tracked by the runtime that owns their object and picks the brightest
 * directional one. OnEnable and OnDisable keep up the tracked set that MainDirectional searches.
 */
#include "engine/Render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"
#include "engine/Render/LiveComponents.h"

namespace Engine {

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows);
}

void Light::OnEnable() {
    gameObject->Owner().Track(*this);
}

void Light::OnDisable() {
    gameObject->Owner().Untrack(*this);
}

Light* Light::MainDirectional() {
    // In their objects' creation order: of equally bright lights the first made wins.
    std::vector<Light*> lights;
    LiveInCreationOrder(lights);
    Light* best = nullptr;
    for (Light* light : lights) {
        // The strict comparison keeps the earlier light on a tie: intensities 1, 2, 2 pick the
        // second light. While best is null even a light of zero intensity is taken.
        if (light->type == LightType::Directional && light->IsActiveAndEnabled() &&
            (best == nullptr || light->intensity > best->intensity))
            best = light;
    }
    return best;
}

TAVRIN_REGISTER_COMPONENT(Light);

}  // namespace Engine
