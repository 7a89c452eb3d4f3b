#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Engine.h"

namespace Engine {
class AudioSource;
}
class RiderController;

// The rider's sound sources and clip banks, on the rider's child "SFX". The rider's controller
// decides each frame what plays (its sound state); after every update this hands that state to
// the sources: the drivetrain's loop at its pitch and volume, the freehub's ticking while
// coasting, a derailleur shift for each shift the controller counted.
class RiderSFX : public Engine::Component {
    TAVRIN_COMPONENT(RiderSFX, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RiderSFX>& t);

    Engine::Handle<Engine::AudioSource> drivetrainSfx, freehubSfx, derailerSfx, wheelsSfx;
    std::vector<std::shared_ptr<Engine::AudioClip>> drivetrainClips, gearshiftClips,
        wheelWhooshClips;

    // A random shift clip once on the derailleur.
    void PlayGearshift();
    // A random whoosh once on the wheels' source at pitch `speed` and volume 2 x mult.
    void PlayRandomWhoosh(float mult, float speed);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Handle<RiderController> controller;
    int gearshiftsPlayed = 0;
};
