/*
 * Exposes the volume's four scene-data fields by name and registers the component; the profile
 * object itself is not a field.
 */
#include "engine/Render/PostProcessVolume.h"

namespace Engine {

void PostProcessVolume::Reflect(TypeBuilder<PostProcessVolume>& t) {
    t.Field("isGlobal", &PostProcessVolume::isGlobal)
        .Field("weight", &PostProcessVolume::weight)
        .Field("motionBlur", &PostProcessVolume::motionBlur)
        .Field("shutterAngle", &PostProcessVolume::shutterAngle);
}

TAVRIN_REGISTER_COMPONENT(PostProcessVolume);

}  // namespace Engine
