/*
 * Plays one named clip at a time by advancing a time in seconds and writing the clip's value at
 * that time into a component. Play selects the clip and applies its first value at once; Update
 * then moves the time by the clock and speed, applies the wrap mode and calls Sample. The current
 * clip is kept by name and looked up on each use, so it survives changes to the clips list as long
 * as a clip of that name remains.
 */
#include "engine/UI/UIAnimation.h"

#include <cmath>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Core/Runtime.h"
#include "engine/UI/CanvasGroup.h"
#include "engine/UI/Graphic.h"
#include "engine/UI/Image.h"
#include "engine/UI/RectTransform.h"

namespace Engine {

void UIAnimation::Reflect(TypeBuilder<UIAnimation>& t) {
    t.Field("clips", &UIAnimation::clips)
        .Field("clip", &UIAnimation::clip)
        .Field("playAutomatically", &UIAnimation::playAutomatically)
        .Field("useUnscaledTime", &UIAnimation::useUnscaledTime);
}
TAVRIN_REGISTER_COMPONENT(UIAnimation);

// Returns a reference, so the fallback is a static string that outlives the call. With no clips at
// all, the lookup in Play fails and it returns false.
const std::string& UIAnimation::DefaultClipName() const {
    static const std::string none;
    if (!clip.empty())
        return clip;
    return clips.empty() ? none : clips.front().name;
}

void UIAnimation::Start() {
    if (playAutomatically)
        Play();
}

bool UIAnimation::Play() {
    return Play(DefaultClipName(), 1.0f, 0.0f);
}

bool UIAnimation::Play(std::string_view clipName) {
    return Play(clipName, 1.0f, 0.0f);
}

bool UIAnimation::Play(std::string_view clipName, float playSpeed, float normalizedTime) {
    const UIAnimationClip* found = GetClip(clipName);
    // A failed lookup leaves whatever was playing untouched, since no state has been changed yet.
    if (found == nullptr) {
        Log::Warning("{} has no interface animation clip \"{}\"", transform->Path(), clipName);
        return false;
    }
    current = found->name;
    speed = playSpeed;
    playing = true;
    // Must follow the assignment of current, because the clip's length turns the normalised time
    // into seconds: 0.5 of a 2 second clip is 1. To play backwards through a Once clip, start at
    // 1; from 0 the next Update would end it at once.
    SetNormalizedTime(normalizedTime);
    return true;
}

void UIAnimation::Stop() {
    playing = false;
}

bool UIAnimation::IsPlaying(std::string_view clipName) const {
    return playing && current == clipName;
}

const UIAnimationClip* UIAnimation::CurrentClip() const {
    return GetClip(current);
}

void UIAnimation::SetTime(float seconds) {
    // NaN or infinity would stay in the time through every later addition, so it becomes 0.
    time = std::isfinite(seconds) ? seconds : 0.0f;
    Sample();
}

// Can go beyond 1 under PingPong, whose time is never folded back: 5 seconds into a 2 second clip
// gives 2.5. A missing clip or one of zero length gives 0.
float UIAnimation::NormalizedTime() const {
    const UIAnimationClip* c = CurrentClip();
    float length = c != nullptr ? c->Length() : 0.0f;
    return length > 0.0f ? time / length : 0.0f;
}

void UIAnimation::SetNormalizedTime(float normalized) {
    const UIAnimationClip* c = CurrentClip();
    SetTime(c != nullptr ? normalized * c->Length() : 0.0f);
}

// Replacing in place keeps the clip's position, which matters because the first clip is the
// default. Pointers from GetClip must not be kept across this call, as push_back can move the
// clips.
void UIAnimation::AddClip(UIAnimationClip added) {
    for (UIAnimationClip& existing : clips) {
        if (existing.name == added.name) {
            existing = std::move(added);
            return;
        }
    }
    clips.push_back(std::move(added));
}

bool UIAnimation::HasClip(std::string_view clipName) const {
    return GetClip(clipName) != nullptr;
}

const UIAnimationClip* UIAnimation::GetClip(std::string_view clipName) const {
    for (const UIAnimationClip& c : clips) {
        if (c.name == clipName)
            return &c;
    }
    return nullptr;
}

void UIAnimation::Sample() {
    const UIAnimationClip* c = CurrentClip();
    if (c == nullptr)
        return;
    GameObject* target = gameObject;
    if (!c->target.empty()) {
        Transform* found = transform->Find(c->target);
        // With the target or the component missing nothing is written, but Update still advances
        // the time.
        if (found == nullptr)
            return;
        target = found->gameObject;
    }
    float value = c->Evaluate(time);
    switch (c->property) {
        case UIAnimatedProperty::CanvasGroupAlpha:
            if (CanvasGroup* g = target->GetComponent<CanvasGroup>().Get())
                g->alpha = value;
            break;
        case UIAnimatedProperty::ImageFillAmount:
            if (Image* image = target->GetComponent<Image>().Get())
                image->fillAmount = value;
            break;
        case UIAnimatedProperty::GraphicAlpha:
            if (Graphic* graphic = target->GetComponent<Graphic>().Get())
                graphic->color.a = value;
            break;
        case UIAnimatedProperty::AnchoredPositionX:
            if (RectTransform* r = RectTransform::Of(*target))
                r->anchoredPosition.x = value;
            break;
        case UIAnimatedProperty::AnchoredPositionY:
            if (RectTransform* r = RectTransform::Of(*target))
                r->anchoredPosition.y = value;
            break;
    }
}

void UIAnimation::Update() {
    if (!playing)
        return;
    const UIAnimationClip* c = CurrentClip();
    // The clip was removed or renamed while playing, so playback ends.
    if (c == nullptr) {
        playing = false;
        return;
    }
    const TimeState& clock = gameObject->Owner().Clock();
    float dt = useUnscaledTime ? clock.unscaledDeltaTime : clock.deltaTime;
    float length = c->Length();
    time += dt * speed;
    switch (c->wrapMode) {
        case UIWrapMode::Once:
            // The end depends on direction. At 1.95 in a 2 second clip, a step of 0.1 gives 2.05,
            // which is clamped to 2; the Sample below then still applies the exact last value,
            // although playing is already false.
            if ((speed > 0.0f && time >= length) || (speed < 0.0f && time <= 0.0f)) {
                time = Mathf::Clamp(time, 0.0f, length);
                playing = false;
            }
            break;
        // Holds at either end but stays playing, so the value is written again every Update.
        case UIWrapMode::ClampForever:
            time = Mathf::Clamp(time, 0.0f, length);
            break;
        case UIWrapMode::Loop:
            // 2.3 in a 2 second clip becomes 0.3. A clip of zero length stays at 0 instead of
            // wrapping by zero.
            time = length > 0.0f ? Mathf::Repeat(time, length) : 0.0f;
            break;
        case UIWrapMode::PingPong:
            break;
    }
    if (c->wrapMode == UIWrapMode::PingPong) {
        // Time runs on; the sampled time folds back and forth over the clip.
        float folded = length > 0.0f ? Mathf::PingPong(time, length) : 0.0f;
        // Sample reads the member time, so the folded value is swapped in just for that call. At 3
        // in a 2 second clip it samples 1 on the way back; keeping that 1 would lose the direction
        // and run forwards again.
        float keep = time;
        time = folded;
        Sample();
        time = keep;
        return;
    }
    Sample();
}

}  // namespace Engine
