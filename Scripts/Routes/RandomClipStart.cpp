/*
 * Sets the automatically played clip to a random fraction of its length, from 0 to 1; a missing
 * animation, clip name or state is skipped.
 */
#include "Scripts/Routes/RandomClipStart.h"

#include "Scripts/Core/GameRandom.h"
#include "engine/Animation/Animation.h"

void RandomClipStart::Start() {
    auto animation = GetComponent<Engine::Animation>();
    if (!animation || animation->playAutomatically.empty())
        return;
    if (Engine::AnimationState* state = animation->GetState(animation->playAutomatically))
        state->SetNormalizedTime(GameRandom::Range(0.0f, 1.0f));
}

TAVRIN_REGISTER_COMPONENT(RandomClipStart);
