/*
 * Plays clips by blending their curves by weight and layer and writing the results to transforms
 * and component fields. Play and CrossFade only change the states; Update then advances their
 * times and fades, and Sample turns them into a pose when one is wanted. Sample works on channels,
 * one for each distinct target property, which Bind builds from the states and which must be
 * rebuilt when the clips change. A model's clips join the states on first use. A clip that runs
 * out leaves an end weight and time behind, so that its last pose can still be blended once.
 */
#include "engine/Animation/Animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Curves/CurveCodecs.h"
#include "engine/Render/ModelLibrary.h"
#include "engine/Render/Renderer.h"

namespace Engine {

float AnimationClip::ClipTime(float time) const {
    // Written as a negation so that a NaN length also ends here, along with zero and negative
    // ones.
    if (!(length > 0.0f))
        return 0.0f;
    if (wrapMode == Wrap::Loop) {
        const float wrapped = std::fmod(time, length);
        // fmod keeps the sign of the time, so backward play needs the shift: with a length of 8,
        // time 19 gives 3, and time -3 stays -3 and becomes 5.
        return wrapped < 0.0f ? wrapped + length : wrapped;
    }
    // Once and ClampForever both hold the first or last moment outside the clip.
    return std::clamp(time, 0.0f, length);
}

// In data a curve is {"path": "Pivot/Lens", "property": "Camera.fieldOfView", "curve": {the
// curve's own form}}; "path" may be left out for the animated object itself.
template <>
struct FieldCodec<AnimationCurveBinding> {
    static void Read(const nlohmann::json& j, AnimationCurveBinding& out, FieldContext& ctx) {
        if (!j.is_object())
            throw FieldError("expected a curve object");
        out = AnimationCurveBinding{};
        bool haveProperty = false, haveCurve = false;
        for (const auto& [key, value] : j.items()) {
            try {
                if (key == "path") {
                    FieldCodec<std::string>::Read(value, out.path, ctx);
                } else if (key == "property") {
                    std::string text;
                    FieldCodec<std::string>::Read(value, text, ctx);
                    // Parse reports errors with its own exception type; it is turned into a
                    // FieldError so that the handler below can put the key in front.
                    try {
                        out.property = AnimatedProperty::Parse(text);
                    } catch (const std::invalid_argument& e) {
                        throw FieldError(e.what());
                    }
                    haveProperty = true;
                } else if (key == "curve") {
                    FieldCodec<AnimationCurve>::Read(value, out.curve, ctx);
                    haveCurve = true;
                } else {
                    throw FieldError("unknown key");
                }
            } catch (const FieldError& e) {
                // Each level adds its key, so a nested error reads as a path from the outer key
                // down to the fault.
                throw FieldError(key + ": " + e.what());
            }
        }
        // Without this check a missing property would go unnoticed, because a default
        // AnimatedProperty is a valid one that drives localPosition.x.
        if (!haveProperty)
            throw FieldError("property: a curve needs the property it drives");
        if (!haveCurve)
            throw FieldError("curve: a curve needs its keys");
    }
    static nlohmann::json Write(const AnimationCurveBinding& v, FieldContext& ctx) {
        return {{"path", v.path},
                {"property", v.property.text},
                {"curve", FieldCodec<AnimationCurve>::Write(v.curve, ctx)}};
    }
};

// In data a clip is {"name": "Pan", "length": 8, "wrapMode": 0, "layer": 0, "curves": [...]};
// only the name is required.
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
                else if (key == "curves") {
                    // The count is checked before the curves are read, so an oversized array is
                    // refused without decoding its keys.
                    if (value.is_array() && value.size() > AnimationClip::MaxCurves)
                        throw FieldError("more than " + std::to_string(AnimationClip::MaxCurves) +
                                         " curves");
                    FieldCodec<std::vector<AnimationCurveBinding>>::Read(value, out.clip.curves,
                                                                         ctx);
                } else
                    throw FieldError("unknown key");
            } catch (const FieldError& e) {
                throw FieldError(key + ": " + e.what());
            }
        }
        if (out.clip.name.empty())
            throw FieldError("name: a clip needs a name");
        // The finite test is needed besides the sign test, because NaN compares false with
        // everything and would pass the latter.
        if (!std::isfinite(out.clip.length) || out.clip.length < 0.0f)
            throw FieldError("length: must be a finite number of seconds, not negative");
        // The mode comes from a number in the data, so its range is checked before the enum is
        // relied on.
        const int wrap = static_cast<int>(out.clip.wrapMode);
        if (wrap < 0 || wrap > 2)
            throw FieldError("wrapMode: not a known mode");
        // The state is found by its own name, so it takes the clip's.
        out.name = out.clip.name;
    }
    // The state's name is written, not the clip's. A clip added under another name therefore reads
    // back with that name for both.
    static nlohmann::json Write(const AnimationState& v, FieldContext& ctx) {
        return {
            {"name", v.name},
            {"length", v.clip.length},
            {"wrapMode", static_cast<int>(v.clip.wrapMode)},
            {"layer", v.layer},
            {"curves", FieldCodec<std::vector<AnimationCurveBinding>>::Write(v.clip.curves, ctx)}};
    }
};

void Animation::Reflect(TypeBuilder<Animation>& t) {
    // The data key "clips" fills the states, each entry through the AnimationState codec above.
    t.Field("playAutomatically", &Animation::playAutomatically)
        .Field("clips", &Animation::states)
        .Field("model", &Animation::model)
        .Field("modelRoot", &Animation::modelRoot)
        .Field("culling", &Animation::culling);
}

void Animation::LoadModelClips() {
    // Set before anything can fail, so a missing model is tried once and not again on every lookup
    // or sample.
    modelLoaded = true;
    if (model.empty())
        return;
    std::shared_ptr<const ModelFile> file = ModelLibrary::Shared(model);
    if (!file)
        return;  // the library has logged why
    for (std::size_t c = 0; c < file->clips.size(); ++c) {
        const ModelFile::Clip& clip = file->clips[c];
        AnimationState* state = nullptr;
        for (auto& s : states) {
            if (s.name == clip.name)
                state = &s;
        }
        // A model clip unknown to the data gets a state of its own. One the data names without
        // curves fills that entry instead, which keeps its wrap mode and layer but takes the
        // model's length.
        if (state == nullptr) {
            states.emplace_back();
            state = &states.back();
            state->name = clip.name;
            state->clip.name = clip.name;
        }
        if (!state->clip.curves.empty())
            continue;  // the data's own curves win
        state->clip.length = clip.length;
        state->clip.model = file;
        // The index, not the name, ties the state to its clip in the file, so it holds even if the
        // state goes by another name.
        state->clip.modelClip = static_cast<int>(c);
    }
    Transform* root = modelRoot.empty() ? transform : transform->Find(modelRoot);
    if (root == nullptr) {
        Log::Warning("Animation on {}: no \"{}\" for the bones of model {}", gameObject->name,
                     modelRoot, model);
        return;
    }
    if (const int missing = bones.Bind(file, *root); missing > 0)
        Log::Info("Animation on {}: {} nodes of model {} have no object", gameObject->name, missing,
                  model);
    // States may have been added, and the channel table has one row per state, so it has to be
    // built anew.
    bindingsDirty = true;
}

GameObject* Animation::ModelNodeObject(std::string_view nodeName) {
    // The bones are bound to objects while the clips load, so a lookup before the first sample has
    // to trigger that load.
    if (!modelLoaded)
        LoadModelClips();
    std::shared_ptr<const ModelFile> file = model.empty() ? nullptr : ModelLibrary::Shared(model);
    return file ? bones.ObjectOf(file->FindNode(nodeName)) : nullptr;
}

// Tells whether the pose can be skipped because none of the renderers below this object is
// visible. Other culling modes never skip it here.
bool Animation::Culled() {
    if (culling != Culling::BasedOnRenderers)
        return false;
    // The search runs once and its result is kept, so renderers added below the object later are
    // not asked.
    if (!cullRenderersFound) {
        cullRenderersFound = true;
        cullRenderers = GetComponentsInChildren<Renderer>(true);
    }
    // One question for them all, so the cameras are gathered once.
    constexpr std::size_t Few = 32;
    // Up to 32 renderers fit in an array on the stack, which spares a heap allocation on each
    // call; more than that go into the vector. Both live until the span has been used.
    std::array<const Renderer*, Few> few{};
    std::vector<const Renderer*> many;
    std::span<const Renderer* const> all;
    if (cullRenderers.size() <= Few) {
        for (std::size_t i = 0; i < cullRenderers.size(); ++i)
            few[i] = cullRenderers[i].Get();
        all = std::span(few.data(), cullRenderers.size());
    } else {
        for (const auto& handle : cullRenderers)
            many.push_back(handle.Get());
        all = many;
    }
    return !Renderer::AnyVisible(all);
}

// Adds a clip or replaces the one under the same name. The lookup loads the model's clips first,
// so a clip of the model is replaced too and not doubled. A replaced clip leaves the state's time,
// weight and layer as they were, so a playing state goes on with the new curves.
void Animation::AddClip(const AnimationClip& clip, std::string_view name) {
    const std::string key(name.empty() ? std::string_view(clip.name) : name);
    // Channels are matched to curves by position, so even a replacement makes the table stale.
    bindingsDirty = true;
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
    if (!modelLoaded)
        LoadModelClips();
    for (auto& s : states) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const AnimationState* Animation::GetState(std::string_view name) const {
    // The const is cast away because the lookup may load the model's clips on first use; the
    // search itself changes nothing.
    return const_cast<Animation*>(this)->GetState(name);
}

// Switches to the clip at once, at full weight. Other states on its layer are turned off, while
// states on other layers go on. Returns false and changes nothing in playback for an unknown name.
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
    // A clip that is already playing keeps its time, so calling Play every frame does not hold it
    // at its start.
    if (!target->enabled)
        target->time = 0.0f;
    target->enabled = true;
    target->weight = target->targetWeight = 1.0f;
    target->fadeRate = 0.0f;
    return true;
}

bool Animation::PlayFrom(std::string_view name, float normalizedTime) {
    if (!Play(name))
        return false;
    // The time is set after Play, which would reset it to zero for a stopped clip. A NaN or
    // infinite value starts the clip at its beginning.
    GetState(name)->SetNormalizedTime(std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
    return true;
}

// Sets target weights and rates and leaves the fading to Advance. With a clip at weight 1 going
// out and one at 0 coming in, the equal rates keep their sum at 1 throughout.
bool Animation::CrossFade(std::string_view name, float fadeLength) {
    AnimationState* target = GetState(name);
    if (target == nullptr)
        return false;
    // A fade without length would divide by zero below, so it becomes an immediate switch.
    if (fadeLength <= 0.0f)
        return Play(name);
    // The rate is weight per second: a fade of 0.5 s gives 2, so a frame of 0.1 s moves the weight
    // by 0.2.
    const float rate = 1.0f / fadeLength;
    for (auto& s : states) {
        if (&s != target && s.layer == target->layer && s.enabled) {
            s.targetWeight = 0.0f;
            s.fadeRate = rate;
        }
    }
    // A clip already playing, perhaps on its way out, keeps its time and weight and fades up from
    // there, so there is no jump. From weight 0.6 at a rate of 2 it is full after 0.2 s.
    if (!target->enabled) {
        target->time = 0.0f;
        target->weight = 0.0f;
        target->enabled = true;
    }
    target->targetWeight = 1.0f;
    target->fadeRate = rate;
    return true;
}

// Stops the clip without a last blend: no end weight is left, so properties that no other clip
// drives keep the value last written.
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

// Moves fades and times on by one frame without touching the pose. The fade comes first, so a
// state that has faded out is stopped before its time moves.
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
            // The min and max above land exactly on the target, which makes this comparison of
            // floats reliable.
            if (s.weight == s.targetWeight) {
                s.fadeRate = 0.0f;
                // A state that has faded to nothing is switched off and rewound, so its next start
                // begins at zero.
                if (s.weight <= 0.0f) {
                    s.enabled = false;
                    s.time = 0.0f;
                    continue;
                }
            }
        }
        // A looping state's time is left to grow here and is wrapped by ClipTime when sampled. A
        // negative speed runs it backwards, which is why the end test below also looks for times
        // under zero.
        s.time += deltaTime * s.speed;
        const float length = s.clip.length;
        // Without a length there is no end to reach, so the state stays enabled and is sampled at
        // time 0.
        if (length <= 0.0f)
            continue;
        if (s.clip.wrapMode == AnimationClip::Wrap::Once && (s.time >= length || s.time < 0.0f)) {
            // Weight and time are saved before they are cleared, so that Sample can still show the
            // end. With a length of 2, a step from 1.99 to 2.01 saves 2.01, which ClipTime clamps
            // to 2; without this the last stretch would be missing.
            s.endWeight = s.weight;
            s.endTime = s.time;
            s.enabled = false;
            s.time = 0.0f;
            s.weight = s.targetWeight = 0.0f;
        } else if (s.clip.wrapMode == AnimationClip::Wrap::ClampForever) {
            // The state stays enabled and holds its last or first pose until it is stopped or
            // faded out.
            s.time = std::clamp(s.time, 0.0f, length);
        }
    }
}

// Builds the channels and, for every curve of every state, the index of its channel or -1 if it
// has no target. Curves with the same path and property share a channel, which is what lets clips
// blend on it.
void Animation::Bind() {
    channels.clear();
    channelOf.assign(states.size(), {});
    bindingsDirty = false;
    for (std::size_t s = 0; s < states.size(); ++s) {
        for (const AnimationCurveBinding& binding : states[s].clip.curves) {
            int index = -1;
            for (std::size_t c = 0; c < channels.size(); ++c) {
                if (channels[c].path == binding.path &&
                    channels[c].property.text == binding.property.text) {
                    index = static_cast<int>(c);
                    break;
                }
            }
            if (index < 0) {
                Channel channel;
                channel.path = binding.path;
                channel.property = binding.property;
                Transform* target =
                    binding.path.empty() ? transform : transform->Find(binding.path);
                // A transform property needs just the object, while a field property also needs
                // its component there.
                const bool found = target != nullptr &&
                                   (binding.property.IsTransform() ||
                                    binding.property.FindComponent(*target->gameObject) != nullptr);
                if (found) {
                    channel.object = target->gameObject->Self();
                    channel.restEuler = target->LocalEulerAngles();
                    // Read goes through the channel's object, so that has to be set first. The
                    // rest value is what the target holds at the time of this binding.
                    channel.rest = Read(channel);
                } else {
                    // A missing part leaves that curve off; the clip's other curves play.
                    Log::Warning("Clip {} on {}: nothing at \"{}\" with {}; that curve is off",
                                 states[s].name, gameObject->name, binding.path,
                                 binding.property.text);
                }
                // A channel without a target is stored too, so later curves with the same binding
                // find it and the warning appears once per binding.
                channels.push_back(std::move(channel));
                index = static_cast<int>(channels.size()) - 1;
            }
            channelOf[s].push_back(channels[static_cast<std::size_t>(index)].object ? index : -1);
        }
    }
}

float Animation::Read(const Channel& channel) const {
    GameObject* object = channel.object.Get();
    if (object == nullptr)
        return 0.0f;
    const Transform& t = object->transform;
    switch (channel.property.kind) {
        case AnimatedProperty::Kind::LocalPosition:
            return t.LocalPosition()[channel.property.axis];
        case AnimatedProperty::Kind::LocalEulerAngles:
            return t.LocalEulerAngles()[channel.property.axis];
        case AnimatedProperty::Kind::LocalScale:
            return t.LocalScale()[channel.property.axis];
        case AnimatedProperty::Kind::Field:
            // The component is looked up at each access and not kept, so one that has gone reads
            // as 0 and is skipped by Write.
            if (Component* c = channel.property.FindComponent(*object))
                return *channel.property.field->floatAccess(*c);
            return 0.0f;
    }
    return 0.0f;
}

void Animation::Write(const Channel& channel, float value) {
    GameObject* object = channel.object.Get();
    if (object == nullptr)
        return;
    Transform& t = object->transform;
    const int axis = channel.property.axis;
    switch (channel.property.kind) {
        case AnimatedProperty::Kind::LocalPosition: {
            // The vector is read, changed in one part and set again, so that the axes this channel
            // does not drive keep their values.
            Vector3 v = t.LocalPosition();
            v[axis] = value;
            t.SetLocalPosition(v);
            break;
        }
        case AnimatedProperty::Kind::LocalEulerAngles:
            break;  // whole rotations are written once all their angles are known
        case AnimatedProperty::Kind::LocalScale: {
            Vector3 v = t.LocalScale();
            v[axis] = value;
            t.SetLocalScale(v);
            break;
        }
        case AnimatedProperty::Kind::Field:
            if (Component* c = channel.property.FindComponent(*object))
                *channel.property.field->floatAccess(*c) = value;
            break;
    }
}

// Blends the states into the channels and writes them. Higher layers come first and take their
// weight from a budget of 1 per channel; lower layers share what is left, and the rest value fills
// any remainder.
void Animation::Sample() {
    if (!modelLoaded)
        LoadModelClips();
    // The size test catches states added without the flag. The model has to be loaded before this,
    // since it may add some.
    if (bindingsDirty || channelOf.size() != states.size())
        Bind();
    // The bones are sampled while the end weights still stand; both ways out of this method clear
    // them.
    bones.Sample(states);
    if (channels.empty()) {
        for (AnimationState& s : states)
            s.endWeight = 0.0f;
        return;
    }
    for (Channel& c : channels) {
        c.sum = c.weight = 0.0f;
        c.remaining = 1.0f;
    }
    // Sorted in descending order, so the loop below starts with the highest layer.
    std::set<int, std::greater<>> layers;
    const auto weightOf = [](const AnimationState& s) {
        // A state that ended in this frame has weight 0 by now, so its saved end weight stands in
        // for it.
        return s.enabled ? s.weight : s.endWeight;
    };
    for (const AnimationState& s : states) {
        if (weightOf(s) > 0.0f && !s.clip.curves.empty())
            layers.insert(s.layer);
    }
    for (const int layer : layers) {
        for (Channel& c : channels)
            c.layerSum = c.layerWeight = 0.0f;
        for (std::size_t s = 0; s < states.size(); ++s) {
            const AnimationState& state = states[s];
            const float weight = weightOf(state);
            if (weight <= 0.0f || state.layer != layer)
                continue;
            // An ended state has been rewound, so the saved time is used; its time of 0 would show
            // the first pose instead of the last.
            const float at = state.clip.ClipTime(state.enabled ? state.time : state.endTime);
            for (std::size_t b = 0; b < state.clip.curves.size(); ++b) {
                const int index = channelOf[s][b];
                if (index < 0)
                    continue;
                Channel& c = channels[static_cast<std::size_t>(index)];
                const float value = state.clip.curves[b].curve.Evaluate(at);
                // A bad value is left out together with its weight, so the other clips on the
                // channel are not diluted by it.
                if (!std::isfinite(value))
                    continue;
                c.layerSum += weight * value;
                c.layerWeight += weight;
            }
        }
        for (Channel& c : channels) {
            if (c.layerWeight <= 0.0f || c.remaining <= 0.0f)
                continue;
            // Scales a layer down to the budget left. Say layer 1 gives 10 at weight 0.4, which
            // leaves 0.6. Layer 0 has the values 2 and 4 at 0.5 each, a sum of 3 at weight 1, so
            // its scale is 0.6 and the total is 4 + 1.8 = 5.8.
            const float scale = c.layerWeight > c.remaining ? c.remaining / c.layerWeight : 1.0f;
            c.sum += c.layerSum * scale;
            c.weight += c.layerWeight * scale;
            c.remaining -= c.layerWeight * scale;
        }
    }
    // Rotations: the driven angles over the rest of each object's angles.
    std::vector<std::pair<GameObject*, Vector3>> rotations;
    for (const Channel& c : channels) {
        // A channel that no clip drives at the moment is not written, so its target is free for
        // other code to set.
        if (c.weight <= 0.0f)
            continue;
        // The unused budget goes to the rest value: a clip giving 8 at weight 0.25 over a rest of
        // 4 yields 2 + 3 = 5.
        const float value = c.sum + c.rest * std::max(c.remaining, 0.0f);
        if (c.property.kind != AnimatedProperty::Kind::LocalEulerAngles) {
            Write(c, value);
            continue;
        }
        GameObject* object = c.object.Get();
        if (object == nullptr)
            continue;
        auto it = std::find_if(rotations.begin(), rotations.end(),
                               [object](const auto& r) { return r.first == object; });
        if (it == rotations.end()) {
            // An object's first driven angle brings in its rest angles, and further channels
            // replace their own axis. A clip that turns only y thus leaves x and z as they were at
            // binding.
            rotations.emplace_back(object, c.restEuler);
            it = rotations.end() - 1;
        }
        it->second[c.property.axis] = value;
    }
    for (const auto& [object, euler] : rotations)
        object->transform.SetLocalEulerAngles(euler);
    // Cleared after the blend so that an ended clip counts in one sample and not in the next.
    for (AnimationState& s : states)
        s.endWeight = 0.0f;
}

void Animation::Start() {
    if (!modelLoaded)
        LoadModelClips();
    // The field holds a clip name, and an unknown one starts nothing.
    if (!playAutomatically.empty())
        Play(playAutomatically);
}

void Animation::Update() {
    // Time moves on even when the pose is skipped, so a clip that comes back into view is where it
    // would have been.
    Advance(Time::DeltaTime());
    // Poses culled by renderers are written only for what is seen, so nothing the simulation
    // reads hangs on them: they are written for drawn frames only. A clip that ends on a frame
    // not drawn is blended out there, as a culled one is.
    sampledLastFrame = (culling != Culling::BasedOnRenderers || Time::IsDrawnFrame()) && !Culled();
    if (sampledLastFrame) {
        Sample();
    } else {
        for (AnimationState& s : states)
            s.endWeight = 0.0f;
    }
}

TAVRIN_REGISTER_COMPONENT(Animation);

}  // namespace Engine
