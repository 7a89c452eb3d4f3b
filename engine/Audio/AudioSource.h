#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio/AudioClip.h"
#include "engine/Audio/AudioMixer.h"
#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"

namespace Engine {

// Where sounds are played: one clip that plays, loops and stops, plus any number of one-shot
// clips. Headless it is state that moves on with the scaled clock (a clip that does not loop
// stops at its end); the desktop audio back end plays the same state.
class AudioSource : public Component {
    TAVRIN_COMPONENT(AudioSource, Component)
public:
    static void Reflect(TypeBuilder<AudioSource>& t);

    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1.0f;
        std::uint64_t serial = 0;
    };

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    std::shared_ptr<AudioMixer> outputAudioMixerGroup;
    // 0: heard the same everywhere (interface, music); 1: a sound of the world, at full level
    // within minDistance of the listener, falling as minDistance / distance beyond it and
    // silent past maxDistance. Between the two, a mix of both.
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return playing && !paused; }
    // Seconds into the clip.
    float time = 0.0f;
    // Bumped by every Play, so a player can tell a restart from a clip playing on.
    std::uint64_t PlaySerial() const { return playSerial; }

    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    // The one-shots not yet taken by a player, oldest first; taking them empties the list.
    std::vector<OneShot> TakeOneShots();
    // The level this source plays at: volume, its mixer's gain, the listener's volume and,
    // for a sound of the world, its distance from the listener.
    float EffectiveVolume() const;
    // The distance's share of the level: 1 without a listener or for a sound heard everywhere.
    float SpatialGain() const;

    // Kept for checks: the last one-shot clip's name and how many were played.
    std::string lastClip;
    int oneShots = 0;

    static constexpr std::size_t MaximumPendingOneShots = 32;

protected:
    void Awake() override;
    void Update() override;

private:
    bool playing = false;
    bool paused = false;
    std::uint64_t playSerial = 0;
    std::vector<OneShot> pending;
};

}  // namespace Engine
