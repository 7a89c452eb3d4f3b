#pragma once

#include <string>

namespace Engine {

// A named clip of a model's animation. The model keeps its timing; the poses come with the
// model's data, which the back ends do not read yet.
struct AnimationClip {
    enum class Wrap { Once = 0, Loop = 1, ClampForever = 2 };

    std::string name;
    float length = 1.0f;  // seconds
    Wrap wrapMode = Wrap::Loop;
};

}  // namespace Engine
