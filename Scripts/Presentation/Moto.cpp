#include "Scripts/Presentation/Moto.h"

#include "engine/Core/HandleCodec.h"
#include "engine/Render/Camera.h"

void Moto::Reflect(Engine::TypeBuilder<Moto>& t) {
    t.Field("motoSeparation", &Moto::motoSeparation)
        .Field("tagDistanceBase", &Moto::tagDistanceBase)
        .Field("motoCamera", &Moto::motoCamera);
}

TAVRIN_REGISTER_COMPONENT(Moto);
