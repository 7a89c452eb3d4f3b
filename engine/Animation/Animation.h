#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Animation/AnimationState.h"
#include "engine/Animation/BoneMixer.h"
#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"
#include "engine/Core/Handle.h"
#include "engine/Math/Vector3.h"

namespace Engine {

class GameObject;
class Renderer;

// Plays clips by name on the scaled clock, each frame in its Update: it moves the playing
// clips on, then samples their curves into the objects they drive. Clips on one layer
// replace one another: Play switches at once, CrossFade blends the weights over fadeLength
// seconds. A clip that plays Once stops at its end; ClampForever holds the last pose.
//
// Sampling blends every playing clip that drives a property by its weight. Higher layers
// take their share first; a lower layer gets what they leave, and whatever weight no clip
// takes goes to the property's rest value (what it was before any clip drove it). A
// property no playing clip drives is left as it is.
//
// A model's clips (the `model` of the content, its nodes found by path below `modelRoot`)
// join the clips by name when first asked for; a clip of the data with the same name gives
// its layer and wrap mode and takes the model's tracks and length. Their bones blend the same
// way, as whole rotations. With culling BasedOnRenderers, clips still move on every frame
// but their poses are only written on drawn frames while a renderer below the object is
// visible.
class Animation : public Component {
    TAVRIN_COMPONENT(Animation, Component)
public:
    static void Reflect(TypeBuilder<Animation>& t);

    // The clip played when the component starts; "" plays nothing.
    std::string playAutomatically;
    // A model of the content ("models" category) whose clips this plays, and the child path
    // below this object that holds the model's top nodes ("" for this object).
    std::string model;
    std::string modelRoot;
    enum class Culling { AlwaysAnimate = 0, BasedOnRenderers = 1 };
    Culling culling = Culling::AlwaysAnimate;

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
    // Whether the last frame's Update wrote the poses (false while culled, or not drawn).
    bool SampledLastFrame() const { return sampledLastFrame; }
    // The objects a model's node moves, once the model's clips are bound (nullptr otherwise).
    GameObject* ModelNodeObject(std::string_view nodeName);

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
    void LoadModelClips();
    bool Culled();
    float Read(const Channel& channel) const;
    void Write(const Channel& channel, float value);

    std::vector<AnimationState> states;
    std::vector<Channel> channels;
    std::vector<std::vector<int>> channelOf;  // per state, per curve: a channel or -1
    bool bindingsDirty = true;
    bool modelLoaded = false;
    bool sampledLastFrame = false;
    BoneMixer bones;
    std::vector<Handle<Renderer>> cullRenderers;
    bool cullRenderersFound = false;
};

}  // namespace Engine
