#include "Scripts/Presentation/HelicopterTV.h"

#include "engine/Core/HandleCodec.h"
#include "engine/Render/Camera.h"

void HelicopterTV::Reflect(Engine::TypeBuilder<HelicopterTV>& t) {
    t.Field("heliCamera", &HelicopterTV::heliCamera)
        .Field("height", &HelicopterTV::height)
        .Field("radius", &HelicopterTV::radius)
        .Field("targetZoom", &HelicopterTV::targetZoom);
}

TAVRIN_REGISTER_COMPONENT(HelicopterTV);
