#include "Scripts/World/Podium.h"

void Podium::Reflect(Engine::TypeBuilder<Podium>& t) {
    t.Field("PodiumCharacter", &Podium::PodiumCharacter);
}

TAVRIN_REGISTER_COMPONENT(Podium);
