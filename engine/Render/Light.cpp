#include "engine/Render/Light.h"

#include <algorithm>
#include <vector>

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

void Light::OnEnable() {
    gameObject->Owner().Track(*this);
}

void Light::OnDisable() {
    gameObject->Owner().Untrack(*this);
}

Light* Light::MainDirectional() {
    // The live lights in their objects' creation order, so that of equally bright ones the
    // first made wins, as a search of the scene would find it.
    std::vector<Light*> lights;
    for (Component* tracked : Runtime::Current().Tracked(StaticType())) {
        auto* light = static_cast<Light*>(tracked);
        if (!light->gameObject->DestroyQueued())
            lights.push_back(light);
    }
    std::stable_sort(lights.begin(), lights.end(), [](const Light* a, const Light* b) {
        return a->gameObject->InstanceId() < b->gameObject->InstanceId();
    });
    Light* best = nullptr;
    for (Light* light : lights) {
        if (light->type == LightType::Directional && light->IsActiveAndEnabled() &&
            (best == nullptr || light->intensity > best->intensity))
            best = light;
    }
    return best;
}

TAVRIN_REGISTER_COMPONENT(Light);

}  // namespace Engine
