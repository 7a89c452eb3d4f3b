#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Math/Color.h"

namespace Engine {

// A particle effect such as a firework burst. Headless keeps whether it plays and for how
// long; a back end draws the particles from that state. A non-looping effect stops by itself
// after `duration` seconds of the scaled clock.
class ParticleSystem : public Component {
    TAVRIN_COMPONENT(ParticleSystem, Component)
public:
    static void Reflect(TypeBuilder<ParticleSystem>& t);

    float duration = 5.0f;  // seconds
    bool loop = false;
    bool playOnAwake = false;
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};  // the colour particles are born with

    // Starts from the beginning, also when it was playing.
    void Play();
    void Stop();
    bool IsPlaying() const { return playing; }
    // Seconds since the last Play.
    float ElapsedTime() const { return time; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool playing = false;
    float time = 0.0f;
};

}  // namespace Engine
