#pragma once

namespace Engine {

// Which of a key's tangents use their weight; the others use the default 1/3.
enum class WeightedMode : int { None = 0, In = 1, Out = 2, Both = 3 };

}  // namespace Engine
