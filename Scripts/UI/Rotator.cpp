/*
 * Turns its object a little in each Update, scaled by the frame time so that the speed does not
 * depend on the frame rate.
 */
#include "Scripts/UI/Rotator.h"

void Rotator::Reflect(Engine::TypeBuilder<Rotator>& t) {
    t.Field("direction", &Rotator::direction)
        .Field("randomizeDirOnStart", &Rotator::randomizeDirOnStart)
        .Field("speed", &Rotator::speed)
        .Field("space", &Rotator::space);
}

void Rotator::Start() {
    if (!randomizeDirOnStart)
        return;
    auto& random = Engine::Runtime::Current().Random();
    // Replaces the layout's direction. The vector is not normalised, so its random length varies
    // the turning speed too.
    direction = {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
}

void Rotator::Update() {
    transform->Rotate(direction * (Engine::Time::DeltaTime() * speed), space == Space::World);
}

TAVRIN_REGISTER_COMPONENT(Rotator);
