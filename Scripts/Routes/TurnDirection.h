/*
 * Gives the three directions of a turn fixed numeric values.
 */
#pragma once

namespace Kelm {

enum class TurnDirection { Forwards = 0, Left = 1, Right = 2 };

}  // namespace Kelm
