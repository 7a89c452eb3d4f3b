/*
 * Makes the two tuning values reachable by string keys through reflection and registers the
 * component.
 */
#include "Scripts/Presentation/CameraProperties.h"

void CameraProperties::Reflect(Engine::TypeBuilder<CameraProperties>& t) {
    t.Field("scalarMult", &CameraProperties::scalarMult)
        .Field("distanceOffset", &CameraProperties::distanceOffset);
}

TAVRIN_REGISTER_COMPONENT(CameraProperties);
