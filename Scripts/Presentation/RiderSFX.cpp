/*
 * Copies the controller's sound state to the rider's audio sources once a frame, in LateUpdate.
 * Loops are started or stopped by comparing the wanted state with what the source is doing, and a
 * gear shift is noticed by comparing the controller's counter with the last one seen. Start must
 * run first, because it finds the controller and takes the counter's initial value. Whooshes are
 * not part of that state and play when PlayRandomWhoosh is called.
 */
#include "Scripts/Presentation/RiderSFX.h"

#include <cmath>

#include "Scripts/Core/GameRandom.h"
#include "Scripts/Riders/RiderController.h"
#include "engine/Audio/AudioClipCodec.h"
#include "engine/Audio/AudioSource.h"

namespace {

// Keeps NaN and infinity out of the sources; each caller names the value that suits its setting.
float Finite(float value, float otherwise) {
    return std::isfinite(value) ? value : otherwise;
}

// Starts or stops a looping source to match `playing`.
void Hold(Engine::AudioSource& source, bool playing) {
    // Acts only on a change, so a loop already running is not begun again each frame.
    if (playing && !source.IsPlaying()) {
        source.loop = true;
        source.Play();
    } else if (!playing && source.IsPlaying()) {
        source.Stop();
    }
}

}  // namespace

void RiderSFX::Reflect(Engine::TypeBuilder<RiderSFX>& t) {
    t.Field("drivetrainSfx", &RiderSFX::drivetrainSfx)
        .Field("freehubSfx", &RiderSFX::freehubSfx)
        .Field("derailerSfx", &RiderSFX::derailerSfx)
        .Field("wheelsSfx", &RiderSFX::wheelsSfx)
        .Field("drivetrainClips", &RiderSFX::drivetrainClips)
        .Field("gearshiftClips", &RiderSFX::gearshiftClips)
        .Field("wheelWhooshClips", &RiderSFX::wheelWhooshClips);
}

void RiderSFX::Start() {
    controller = GetComponentInParent<RiderController>();
    if (Engine::AudioSource* drivetrain = drivetrainSfx.Get()) {
        // Picked once, so the rider keeps one drivetrain sound. Without a pick the source keeps
        // the clip it has.
        if (const auto* clip = GameRandom::Pick(drivetrainClips))
            drivetrain->clip = *clip;
    }
    // Shifts counted before this point stay silent: with the counter at 5, the first sound comes
    // at 6.
    if (const RiderController* c = controller.Get())
        gearshiftsPlayed = c->sfx.gearshifts;
}

void RiderSFX::PlayGearshift() {
    Engine::AudioSource* derailer = derailerSfx.Get();
    const auto* clip = GameRandom::Pick(gearshiftClips);
    if (derailer != nullptr && clip != nullptr && *clip)
        derailer->PlayOneShot(*clip);
}

void RiderSFX::PlayRandomWhoosh(float mult, float speed) {
    Engine::AudioSource* wheels = wheelsSfx.Get();
    const auto* clip = GameRandom::Pick(wheelWhooshClips);
    if (wheels == nullptr || clip == nullptr || !*clip)
        return;
    wheels->pitch = Finite(speed, 1.0f);
    // A mult of 0.4 plays at volume 0.8, and one that is not finite plays at 0.
    wheels->PlayOneShot(*clip, 2.0f * Finite(mult, 0.0f));
}

void RiderSFX::LateUpdate() {
    const RiderController* c = controller.Get();
    if (c == nullptr)
        return;
    const RiderController::SoundState& state = c->sfx;
    if (Engine::AudioSource* drivetrain = drivetrainSfx.Get()) {
        Hold(*drivetrain, state.drivetrainPlaying);
        drivetrain->pitch = Finite(state.drivetrainPitch, 0.0f);
        drivetrain->volume = Finite(state.drivetrainVolume, 0.0f);
    }
    if (Engine::AudioSource* freehub = freehubSfx.Get()) {
        Hold(*freehub, state.freehubPlaying);
        freehub->pitch = Finite(state.freehubPitch, 0.3f);
    }
    // Two shifts counted within one frame, say 3 to 5, give a single sound.
    if (state.gearshifts != gearshiftsPlayed) {
        gearshiftsPlayed = state.gearshifts;
        // The pitch belongs to the source, so it is set before the shot is played.
        if (Engine::AudioSource* derailer = derailerSfx.Get())
            derailer->pitch = Finite(state.derailleurPitch, 1.0f);
        PlayGearshift();
    }
}

TAVRIN_REGISTER_COMPONENT(RiderSFX);
