#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Animation/AnimationState.h"
#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"

namespace Engine {

// Plays clips by name on the scaled clock, each frame in its Update. Clips on one layer
// replace one another: Play switches at once, CrossFade blends the weights over fadeLength
// seconds. A clip that plays Once stops at its end; ClampForever holds the last pose.
class Animation : public Component {
    TAVRIN_COMPONENT(Animation, Component)
public:
    static void Reflect(TypeBuilder<Animation>& t);

    // The clip played when the component starts; "" plays nothing.
    std::string playAutomatically;

    void AddClip(const AnimationClip& clip, std::string_view name = {});
    int ClipCount() const { return static_cast<int>(states.size()); }
    // The state of a clip by name, or nullptr.
    AnimationState* GetState(std::string_view name);
    const AnimationState* GetState(std::string_view name) const;

    // False when there is no clip of that name.
    bool Play(std::string_view name);
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop(std::string_view name);
    void Stop();
    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const;

    // Moves every playing clip on by deltaTime seconds (the engine passes the frame time).
    void Advance(float deltaTime);

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<AnimationState> states;
};

}  // namespace Engine
