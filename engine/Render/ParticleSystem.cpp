/*
 * Keeps a play clock for an effect: Play restarts it at zero, Update advances it while playing,
 * and reaching the duration ends a non-looping effect.
 */
#include "engine/Render/ParticleSystem.h"

#include "engine/Core/MathCodecs.h"
#include "engine/Core/Time.h"

namespace Engine {

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startColor", &ParticleSystem::startColor);
}

void ParticleSystem::Play() {
    playing = true;
    time = 0.0f;
}

void ParticleSystem::Stop() {
    playing = false;
    time = 0.0f;
}

void ParticleSystem::Awake() {
    if (playOnAwake)
        Play();
}

void ParticleSystem::Update() {
    if (!playing)
        return;
    time += Engine::Time::DeltaTime();
    // Unlike Stop, this keeps the time reached; a looping effect's time grows on past the
    // duration.
    if (!loop && time >= duration)
        playing = false;
}

TAVRIN_REGISTER_COMPONENT(ParticleSystem);

}  // namespace Engine
