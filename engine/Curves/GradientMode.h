#pragma once

namespace Engine {

// Blend interpolates linearly between keys; Fixed takes the first key at or after the time.
enum class GradientMode : int { Blend = 0, Fixed = 1 };

}  // namespace Engine
