#pragma once

#include <string>

#include "engine/Animation/AnimationClip.h"

namespace Engine {

// One clip as an Animation plays it. normalizedTime counts plays: 0..1 over the first, more
// after it for looping clips.
struct AnimationState {
    std::string name;
    AnimationClip clip;
    int layer = 0;
    float speed = 1.0f;
    float time = 0.0f;  // seconds since the play began
    float weight = 0.0f;
    bool enabled = false;

    float targetWeight = 0.0f;
    float fadeRate = 0.0f;  // weight per second while fading; 0 means no fade
    // A clip played Once that ended this frame: its last pose is still sampled once, at this
    // weight and time.
    float endWeight = 0.0f, endTime = 0.0f;

    float Length() const { return clip.length; }
    float NormalizedTime() const { return clip.length > 0.0f ? time / clip.length : 0.0f; }
    void SetNormalizedTime(float value) { time = value * clip.length; }
};

}  // namespace Engine
