/*
 * Exposes sky, ambient light and fog as scene data and finds the settings in force.
 */
#include "engine/Render/RenderSettings.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/MathCodecs.h"
#include "engine/Core/Runtime.h"

namespace Engine {

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t) {
    t.Field("skyColor", &RenderSettings::skyColor)
        .Field("ambientLight", &RenderSettings::ambientLight)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStartDistance", &RenderSettings::fogStartDistance)
        .Field("fogEndDistance", &RenderSettings::fogEndDistance);
}

const RenderSettings& RenderSettings::Active() {
    static const RenderSettings defaults;
    // The search runs on each call. The result refers to the found component itself, so it must
    // not be kept beyond that component's life.
    if (auto found = Runtime::Current().FindObjectOfType<RenderSettings>(); found)
        return *found;
    return defaults;
}

TAVRIN_REGISTER_COMPONENT(RenderSettings);

}  // namespace Engine
