/*
 * Turns the playing clips' node tracks into local positions, rotations and scales on bound
 * objects. Bind does the lookups once: it resolves each model node to an object and gives every
 * animated node property one channel, reached through channelIndex. Sample then runs on those
 * channels alone: it adds the weighted track values up layer by layer, fills what is left with the
 * rest value and writes the result to the transforms. Sample does nothing until Bind has been
 * given a model and has made at least one channel.
 */
#include "engine/Animation/BoneMixer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Core/GameObject.h"
#include "engine/Render/ModelPose.h"

namespace Engine {

namespace {

// Entries per node in channelIndex; it has to match the number of Kind values and the range of
// KindIndex.
constexpr int KindCount = 3;

// The numbers follow the order of Kind, because callers cast the result straight to it. Changing
// one without the other would write rotations as positions or scales.
int KindIndex(ModelFile::Track::Path path) {
    switch (path) {
        case ModelFile::Track::Path::Position:
            return 0;
        case ModelFile::Track::Path::Rotation:
            return 1;
        case ModelFile::Track::Path::Scale:
            return 2;
    }
    return 1;
}

// The weight a state counts with in this sample. A state that is no longer enabled still counts
// through its endWeight, so a clip that has just ended gets its last pose in.
float WeightOf(const AnimationState& s) {
    return s.enabled ? s.weight : s.endWeight;
}

}  // namespace

// Binding again starts from nothing, and a null model leaves the mixer unbound. The returned count
// covers skin bones without an object; other unmatched nodes are skipped without being counted.
int BoneMixer::Bind(std::shared_ptr<const ModelFile> from, Transform& root) {
    model = std::move(from);
    objects.clear();
    channels.clear();
    channelIndex.clear();
    if (!model)
        return 0;
    int missing = 0;
    objects.resize(model->nodes.size());
    channelIndex.assign(model->nodes.size() * KindCount, -1);
    for (std::size_t n = 0; n < model->nodes.size(); ++n) {
        const ModelFile::Node& node = model->nodes[n];
        Transform* found = root.Find(model->NodePath(static_cast<int>(n)));
        if (found == nullptr) {
            // Only a bone of the skin is missed; meshes and their parts live elsewhere.
            if (std::find(model->bones.begin(), model->bones.end(), static_cast<int>(n)) !=
                model->bones.end())
                ++missing;
            // The node's handle stays empty, which keeps its tracks from getting a channel below.
            continue;
        }
        objects[n] = found->gameObject->Self();
        // Meshes keep their own place; only the skeleton's nodes take the model's pose.
        if (node.mesh >= 0)
            continue;
        found->SetLocalPosition(node.localPosition);
        found->SetLocalRotation(node.localRotation);
        found->SetLocalScale(node.localScale);
    }
    // Clips that move the same property of a node share one channel, made by the first track that
    // needs it, so their values can be blended together.
    for (const ModelFile::Clip& clip : model->clips) {
        for (const ModelFile::Track& track : clip.tracks) {
            if (track.node < 0 || static_cast<std::size_t>(track.node) >= objects.size() ||
                !objects[static_cast<std::size_t>(track.node)])
                continue;
            const int kind = KindIndex(track.path);
            // Three neighbouring entries per node: the rotation of node 2 is at 2 * 3 + 1 = 7.
            // This is a reference, so setting it below records the new channel in the table.
            int& index = channelIndex[static_cast<std::size_t>(track.node) * KindCount +
                                      static_cast<std::size_t>(kind)];
            if (index >= 0)
                continue;
            const ModelFile::Node& node = model->nodes[static_cast<std::size_t>(track.node)];
            Channel channel;
            channel.object = objects[static_cast<std::size_t>(track.node)];
            channel.kind = static_cast<Kind>(kind);
            // The rest value comes from the model, not from the object, so a pose the object
            // already had does not leak into the blend.
            const Vector3& v = kind == 0 ? node.localPosition : node.localScale;
            if (kind == 1) {
                for (int i = 0; i < 4; ++i)
                    channel.rest[i] = node.localRotation[i];
            } else {
                channel.rest[0] = v.x, channel.rest[1] = v.y, channel.rest[2] = v.z;
                channel.rest[3] = 0;
            }
            channels.push_back(channel);
            index = static_cast<int>(channels.size()) - 1;
        }
    }
    return missing;
}

GameObject* BoneMixer::ObjectOf(int node) const {
    if (node < 0 || static_cast<std::size_t>(node) >= objects.size())
        return nullptr;
    return objects[static_cast<std::size_t>(node)].Get();
}

int BoneMixer::ChannelOf(int node, Kind kind) const {
    if (node < 0 || static_cast<std::size_t>(node) >= objects.size())
        return -1;
    return channelIndex[static_cast<std::size_t>(node) * KindCount +
                        static_cast<std::size_t>(kind)];
}

// Weights are read through WeightOf throughout, so the layers gathered first and the states summed
// later agree on what is playing.
void BoneMixer::Sample(const std::vector<AnimationState>& states) {
    if (!model || channels.empty())
        return;
    layers.clear();
    for (const AnimationState& s : states) {
        if (WeightOf(s) > 0.0f && s.clip.ModelClip() != nullptr &&
            std::find(layers.begin(), layers.end(), s.layer) == layers.end())
            layers.push_back(s.layer);
    }
    // With no model clip playing nothing is written, and the objects keep the pose they have.
    if (layers.empty())
        return;
    // Highest layer first, since each layer can take only what the ones before it left in
    // remaining.
    std::sort(layers.begin(), layers.end(), std::greater<>());
    for (Channel& c : channels) {
        std::fill(std::begin(c.sum), std::end(c.sum), 0.0f);
        c.weight = 0.0f;
        c.remaining = 1.0f;
    }
    for (const int layer : layers) {
        for (Channel& c : channels) {
            std::fill(std::begin(c.layerSum), std::end(c.layerSum), 0.0f);
            c.layerWeight = 0.0f;
        }
        for (const AnimationState& state : states) {
            const float weight = WeightOf(state);
            const ModelFile::Clip* clip = state.clip.ModelClip();
            if (weight <= 0.0f || state.layer != layer || clip == nullptr)
                continue;
            // A state that has ended is read at its saved endTime instead of its running time.
            const float at = state.clip.ClipTime(state.enabled ? state.time : state.endTime);
            for (const ModelFile::Track& track : clip->tracks) {
                const int index = ChannelOf(track.node, static_cast<Kind>(KindIndex(track.path)));
                if (index < 0)
                    continue;
                Channel& c = channels[static_cast<std::size_t>(index)];
                Quaternion rotation;
                Vector3 vector;
                if (!ModelPose::SampleTrack(track, at, rotation, vector))
                    continue;
                float value[4] = {vector.x, vector.y, vector.z, 0.0f};
                if (c.kind == Kind::Rotation) {
                    // Blended on the rest pose's side of the sphere, so opposite signs of one
                    // rotation never cancel out.
                    float dot = 0.0f;
                    for (int i = 0; i < 4; ++i)
                        dot += rotation[i] * c.rest[i];
                    const float sign = dot < 0.0f ? -1.0f : 1.0f;
                    for (int i = 0; i < 4; ++i)
                        value[i] = rotation[i] * sign;
                }
                // One bad value would spread through the sums into the transform. Skipped here, it
                // adds no weight either, so the other clips or the rest pose take its place.
                if (!(std::isfinite(value[0]) && std::isfinite(value[1]) &&
                      std::isfinite(value[2]) && std::isfinite(value[3])))
                    continue;
                for (int i = 0; i < 4; ++i)
                    c.layerSum[i] += weight * value[i];
                c.layerWeight += weight;
            }
        }
        for (Channel& c : channels) {
            if (c.layerWeight <= 0.0f || c.remaining <= 0.0f)
                continue;
            // A layer asking for more than is left is scaled down to fit. If layer 1 took 0.7 and
            // two clips on layer 0 weigh 0.4 and 0.2, the scale is 0.3 / 0.6 = 0.5 and they count
            // as 0.2 and 0.1. This is worked out per channel, so a clip that moves a few bones
            // takes nothing from the others.
            const float scale = c.layerWeight > c.remaining ? c.remaining / c.layerWeight : 1.0f;
            for (int i = 0; i < 4; ++i)
                c.sum[i] += c.layerSum[i] * scale;
            c.weight += c.layerWeight * scale;
            c.remaining -= c.layerWeight * scale;
        }
    }
    for (const Channel& c : channels) {
        if (c.weight <= 0.0f)
            continue;
        GameObject* object = c.object.Get();
        if (object == nullptr)
            continue;
        // Rounding in the subtractions can leave remaining slightly below zero, which would pull
        // the pose away from rest.
        const float rest = std::max(c.remaining, 0.0f);
        float v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = c.sum[i] + c.rest[i] * rest;
        switch (c.kind) {
            case Kind::Position:
                object->transform.SetLocalPosition(Vector3(v[0], v[1], v[2]));
                break;
            case Kind::Scale:
                object->transform.SetLocalScale(Vector3(v[0], v[1], v[2]));
                break;
            case Kind::Rotation:
                // A weighted sum of unit quaternions is usually shorter than one, so it is brought
                // back to unit length before it is used as a rotation.
                object->transform.SetLocalRotation(
                    Quaternion::Normalize(Quaternion(v[0], v[1], v[2], v[3])));
                break;
        }
    }
}

}  // namespace Engine
