#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Animation/AnimatedProperty.h"
#include "engine/Curves/AnimationCurve.h"
#include "engine/Render/ModelFile.h"

namespace Engine {

// One keyframed curve of a clip: the float it drives on the object at `path` below the
// animated one ("" for the animated object itself), over the clip's time in seconds.
struct AnimationCurveBinding {
    std::string path;
    AnimatedProperty property;
    AnimationCurve curve;
};

// A named clip: its timing and the curves it plays. A clip without curves only keeps time
// (the poses of a model that the back ends do not read).
struct AnimationClip {
    enum class Wrap { Once = 0, Loop = 1, ClampForever = 2 };
    // Bounds what clip data may ask for.
    static constexpr std::size_t MaxCurves = 256;

    AnimationClip() = default;
    AnimationClip(std::string name, float length, Wrap wrapMode = Wrap::Loop,
                  std::vector<AnimationCurveBinding> curves = {})
        : name(std::move(name)), length(length), wrapMode(wrapMode), curves(std::move(curves)) {}

    std::string name;
    float length = 1.0f;  // seconds
    Wrap wrapMode = Wrap::Loop;
    std::vector<AnimationCurveBinding> curves;
    // A clip of a model: the model and the index of the clip whose node tracks this plays.
    std::shared_ptr<const ModelFile> model;
    int modelClip = -1;

    const ModelFile::Clip* ModelClip() const {
        return model && modelClip >= 0 && static_cast<std::size_t>(modelClip) < model->clips.size()
                   ? &model->clips[static_cast<std::size_t>(modelClip)]
                   : nullptr;
    }

    // The time within the clip its curves are read at, `time` seconds after the play began:
    // repeating for Loop, held at the ends otherwise.
    float ClipTime(float time) const;
};

}  // namespace Engine
