#pragma once

#include <memory>
#include <vector>

#include "engine/Animation/AnimationState.h"
#include "engine/Core/Handle.h"
#include "engine/Math/Quaternion.h"
#include "engine/Math/Vector3.h"
#include "engine/Render/ModelFile.h"

namespace Engine {

class GameObject;
class Transform;

// Blends a model's keyframed clips into the local poses of the objects that stand for the
// model's nodes (found by the nodes' paths below a root object). Bound nodes start at the
// model's rest pose; each sample blends the playing clips by weight, higher layers first, and
// gives whatever weight no clip takes to the rest pose. Nodes no clip drives are left alone.
class BoneMixer {
public:
    // Finds the objects for the model's nodes below `root` and sets them to the rest pose.
    // Nodes without an object are left out (the count of the skin's bones among them is
    // returned).
    int Bind(std::shared_ptr<const ModelFile> model, Transform& root);
    bool Bound() const { return model != nullptr; }
    // The object bound to a model node, or nullptr.
    GameObject* ObjectOf(int node) const;

    // Writes the blended pose of the states whose clips carry model tracks.
    void Sample(const std::vector<AnimationState>& states);

private:
    enum class Kind { Position, Rotation, Scale };
    // One pose value of one bound object: its rest value and this sample's sums, as four
    // floats (a rotation) or three (a position or scale).
    struct Channel {
        Handle<GameObject> object;
        Kind kind = Kind::Rotation;
        float rest[4] = {0, 0, 0, 1};
        float sum[4] = {}, layerSum[4] = {};
        float weight = 0, layerWeight = 0, remaining = 1;
    };

    int ChannelOf(int node, Kind kind) const;

    std::shared_ptr<const ModelFile> model;
    std::vector<Handle<GameObject>> objects;  // per model node
    std::vector<Channel> channels;
    std::vector<int> channelIndex;  // per model node, 3 entries: a channel or -1
    std::vector<int> layers;        // reused each sample
};

}  // namespace Engine
