#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Animation/AnimationState.h"
#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"
#include "engine/Math/Vector3.h"

namespace Engine {

class GameObject;

// Plays clips by name on the scaled clock, each frame in its Update: it moves the playing
// clips on, then samples their curves into the objects they drive. Clips on one layer
// replace one another: Play switches at once, CrossFade blends the weights over fadeLength
// seconds. A clip that plays Once stops at its end; ClampForever holds the last pose.
//
// Sampling blends every playing clip that drives a property by its weight. Higher layers
// take their share first; a lower layer gets what they leave, and whatever weight no clip
// takes goes to the property's rest value (what it was before any clip drove it). A
// property no playing clip drives is left as it is.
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
    // Plays a clip from a point of its cycle (0 its start, 1 its end).
    bool PlayFrom(std::string_view name, float normalizedTime);
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop(std::string_view name);
    void Stop();
    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const;

    // Moves every playing clip on by deltaTime seconds (the engine passes the frame time).
    void Advance(float deltaTime);
    // Writes the playing clips' curves, blended, into the properties they drive.
    void Sample();

protected:
    void Start() override;
    void Update() override;

private:
    // One property some clip drives, and this sample's sums for it.
    struct Channel {
        std::string path;
        AnimatedProperty property;
        Handle<GameObject> object;
        float rest = 0.0f;
        Vector3 restEuler;
        float sum = 0.0f, weight = 0.0f, remaining = 1.0f;
        float layerSum = 0.0f, layerWeight = 0.0f;
    };

    void Bind();
    float Read(const Channel& channel) const;
    void Write(const Channel& channel, float value);

    std::vector<AnimationState> states;
    std::vector<Channel> channels;
    std::vector<std::vector<int>> channelOf;  // per state, per curve: a channel or -1
    bool bindingsDirty = true;
};

}  // namespace Engine
