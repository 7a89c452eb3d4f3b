#pragma once

namespace Engine {

// Which way a follower travels along its spline.
enum class MovementDirection {
    Forward = 0,
    Backward = 1,
};

}  // namespace Engine
