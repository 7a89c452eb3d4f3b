#include "engine/Animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Core/Time.h"

namespace Engine {

// In data a clip is {"name": "Pan", "length": 8, "wrapMode": 0, "layer": 0}; only the name
// is required.
template <>
struct FieldCodec<AnimationState> {
    static void Read(const nlohmann::json& j, AnimationState& out, FieldContext& ctx) {
        if (!j.is_object())
            throw FieldError("expected a clip object");
        out = AnimationState{};
        for (const auto& [key, value] : j.items()) {
            try {
                if (key == "name")
                    FieldCodec<std::string>::Read(value, out.clip.name, ctx);
                else if (key == "length")
                    FieldCodec<float>::Read(value, out.clip.length, ctx);
                else if (key == "wrapMode")
                    FieldCodec<AnimationClip::Wrap>::Read(value, out.clip.wrapMode, ctx);
                else if (key == "layer")
                    FieldCodec<int>::Read(value, out.layer, ctx);
                else
                    throw FieldError("unknown key");
            } catch (const FieldError& e) {
                throw FieldError(key + ": " + e.what());
            }
        }
        if (out.clip.name.empty())
            throw FieldError("name: a clip needs a name");
        if (!std::isfinite(out.clip.length) || out.clip.length < 0.0f)
            throw FieldError("length: must be a finite number of seconds, not negative");
        const int wrap = static_cast<int>(out.clip.wrapMode);
        if (wrap < 0 || wrap > 2)
            throw FieldError("wrapMode: not a known mode");
        out.name = out.clip.name;
    }
    static nlohmann::json Write(const AnimationState& v, FieldContext&) {
        return {{"name", v.name},
                {"length", v.clip.length},
                {"wrapMode", static_cast<int>(v.clip.wrapMode)},
                {"layer", v.layer}};
    }
};

void Animation::Reflect(TypeBuilder<Animation>& t) {
    t.Field("playAutomatically", &Animation::playAutomatically).Field("clips", &Animation::states);
}

void Animation::AddClip(const AnimationClip& clip, std::string_view name) {
    const std::string key(name.empty() ? std::string_view(clip.name) : name);
    if (AnimationState* existing = GetState(key)) {
        existing->clip = clip;
        return;
    }
    AnimationState state;
    state.name = key;
    state.clip = clip;
    states.push_back(std::move(state));
}

AnimationState* Animation::GetState(std::string_view name) {
    for (auto& s : states) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
    return const_cast<Animation*>(this)->GetState(name);
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = GetState(name);
    if (target == nullptr)
        return false;
    for (auto& s : states) {
        if (&s != target && s.layer == target->layer) {
            s.enabled = false;
            s.weight = s.targetWeight = 0.0f;
            s.fadeRate = 0.0f;
        }
    }
    if (!target->enabled)
        target->time = 0.0f;
    target->enabled = true;
    target->weight = target->targetWeight = 1.0f;
    target->fadeRate = 0.0f;
    return true;
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationState* target = GetState(name);
    if (target == nullptr)
        return false;
    if (fadeLength <= 0.0f)
        return Play(name);
    const float rate = 1.0f / fadeLength;
    for (auto& s : states) {
        if (&s != target && s.layer == target->layer && s.enabled) {
            s.targetWeight = 0.0f;
            s.fadeRate = rate;
        }
    }
    if (!target->enabled) {
        target->time = 0.0f;
        target->weight = 0.0f;
        target->enabled = true;
    }
    target->targetWeight = 1.0f;
    target->fadeRate = rate;
    return true;
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0.0f;
        s->weight = s->targetWeight = s->fadeRate = 0.0f;
    }
}

void Animation::Stop() {
    for (auto& s : states)
        Stop(s.name);
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s != nullptr && s->enabled;
}

bool Animation::IsPlaying() const {
    return std::any_of(states.begin(), states.end(), [](const auto& s) { return s.enabled; });
}

void Animation::Advance(float deltaTime) {
    for (auto& s : states) {
        if (!s.enabled)
            continue;
        if (s.fadeRate > 0.0f) {
            const float step = s.fadeRate * deltaTime;
            if (s.weight < s.targetWeight)
                s.weight = std::min(s.targetWeight, s.weight + step);
            else
                s.weight = std::max(s.targetWeight, s.weight - step);
            if (s.weight == s.targetWeight) {
                s.fadeRate = 0.0f;
                if (s.weight <= 0.0f) {
                    s.enabled = false;
                    s.time = 0.0f;
                    continue;
                }
            }
        }
        s.time += deltaTime * s.speed;
        const float length = s.clip.length;
        if (length <= 0.0f)
            continue;
        if (s.clip.wrapMode == AnimationClip::Wrap::Once && (s.time >= length || s.time < 0.0f)) {
            s.enabled = false;
            s.time = 0.0f;
            s.weight = s.targetWeight = 0.0f;
        } else if (s.clip.wrapMode == AnimationClip::Wrap::ClampForever) {
            s.time = std::clamp(s.time, 0.0f, length);
        }
    }
}

void Animation::Start() {
    if (!playAutomatically.empty())
        Play(playAutomatically);
}

void Animation::Update() {
    Advance(Time::DeltaTime());
}

TAVRIN_REGISTER_COMPONENT(Animation);

}  // namespace Engine
