#include "Scripts/World/Podium.h"

void Podium::Reflect(Engine::TypeBuilder<Podium>& t) {
    t.Field("PodiumCharacter", &Podium::PodiumCharacter);
}

// SCAFFOLD: the podium's owner replaces these.
bool Podium::Setup() {
    return false;
}
void Podium::StartCameraPan() {}

TAVRIN_REGISTER_COMPONENT(Podium);
