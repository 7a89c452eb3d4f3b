#pragma once

#include <string>
#include <vector>

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/UI/UIAnimationClip.h"

namespace Engine {

// Plays clips of interface properties (a menu fade, a looping progress bar). One clip plays
// at a time, at `speed` (negative plays backwards), on the scaled clock or, with
// useUnscaledTime, the unscaled one; the value is applied every Update and at once by Play,
// SetTime and SetNormalizedTime.
class UIAnimation : public Component {
    TAVRIN_COMPONENT(UIAnimation, Component)
public:
    static void Reflect(TypeBuilder<UIAnimation>& t);

    std::vector<UIAnimationClip> clips;
    // The clip Play() plays; the first clip when empty.
    std::string clip;
    bool playAutomatically = false;
    bool useUnscaledTime = false;

    // Plays the default clip from its start at speed 1; false without such a clip.
    bool Play();
    bool Play(std::string_view clipName);
    // Plays from a normalised time (0 start, 1 end) at a speed.
    bool Play(std::string_view clipName, float speed, float normalizedTime);
    // Stops where it is; the last applied value stays.
    void Stop();
    bool IsPlaying() const { return playing; }
    bool IsPlaying(std::string_view clipName) const;
    const UIAnimationClip* CurrentClip() const;
    const std::string& CurrentClipName() const { return current; }

    float Time() const { return time; }
    void SetTime(float seconds);
    float NormalizedTime() const;
    void SetNormalizedTime(float normalized);
    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }

    // Adds a clip, replacing one of the same name.
    void AddClip(UIAnimationClip added);
    bool HasClip(std::string_view clipName) const;
    const UIAnimationClip* GetClip(std::string_view clipName) const;
    // Applies the current clip's value at the current time.
    void Sample();

protected:
    void Start() override;
    void Update() override;

private:
    const std::string& DefaultClipName() const;
    std::string current;
    float time = 0.0f;
    float speed = 1.0f;
    bool playing = false;
};

}  // namespace Engine
