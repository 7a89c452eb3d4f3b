/*
 * Keeps the playback state of one clip and a queue of one-shots, and works out how loud the source
 * is. The control methods only set state, which Update moves on; a player reads it and empties the
 * queue.
 */
#include "engine/Audio/AudioSource.h"

#include "engine/Audio/AudioClipCodec.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Core/GameObject.h"
#include "engine/Core/Time.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance);
}

void AudioSource::Awake() {
    if (playOnAwake && clip)
        Play();
}

void AudioSource::Play() {
    if (!clip)
        return;
    playing = true;
    paused = false;
    time = 0.0f;
    ++playSerial;
}

void AudioSource::Stop() {
    playing = false;
    paused = false;
    time = 0.0f;
}

void AudioSource::Pause() {
    if (playing)
        paused = true;
}

void AudioSource::UnPause() {
    paused = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot)
        return;
    lastClip = oneShot->name;
    // Counted before use, so serials start at 1. After 33 untaken one-shots, serial 1 is gone and
    // 2 to 33 remain.
    ++oneShots;
    // Nobody takes them headless: keep only the newest few.
    if (pending.size() >= MaximumPendingOneShots)
        pending.erase(pending.begin());
    pending.push_back({oneShot, volumeScale, static_cast<std::uint64_t>(oneShots)});
}

std::vector<AudioSource::OneShot> AudioSource::TakeOneShots() {
    std::vector<OneShot> taken;
    taken.swap(pending);
    return taken;
}

float AudioSource::EffectiveVolume() const {
    if (mute || AudioListener::pause)
        return 0.0f;
    const float mixer = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
    return std::max(0.0f, volume) * mixer * std::max(0.0f, AudioListener::volume) * SpatialGain();
}

float AudioSource::SpatialGain() const {
    // NaN would pass through clamp, so it is replaced by 0 first.
    const float blend = std::clamp(std::isfinite(spatialBlend) ? spatialBlend : 0.0f, 0.0f, 1.0f);
    const AudioListener* listener = AudioListener::Current();
    if (blend <= 0.0f || listener == nullptr)
        return 1.0f;
    const float distance =
        Vector3::Distance(transform->Position(), listener->transform->Position());
    // With a minDistance of 0, near / distance would be silence at any distance.
    const float near = std::max(minDistance, 1e-3f);
    float placed = 1.0f;
    if (!std::isfinite(distance) || distance >= maxDistance)
        placed = 0.0f;
    else if (distance > near)
        placed = near / distance;
    // With blend 0.5, minDistance 1 and distance 4, placed is 0.25 and the gain is 0.5 + 0.5 *
    // 0.25 = 0.625.
    return 1.0f - blend + blend * placed;
}

void AudioSource::Update() {
    if (!IsPlaying() || !clip)
        return;
    time += Time::DeltaTime() * pitch;
    const float length = clip->Length();
    // A clip without length has no end to pass, and fmod by zero would give NaN.
    if (length <= 0.0f) {
        if (!loop)
            Stop();
        return;
    }
    if (time >= length) {
        // The overshoot is kept: 4.5 seconds into a 2 second clip becomes 0.5.
        if (loop)
            time = std::fmod(time, length);
        else
            Stop();
    }
}

TAVRIN_REGISTER_COMPONENT(AudioSource);

}  // namespace Engine
