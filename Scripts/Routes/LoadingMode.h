/*
 * Names three loading modes and fixes their numeric values from 0 to 2.
 */
#pragma once

namespace Kelm::Terrain {

enum class LoadingMode { None = 0, Regular = 1, Imposter = 2 };

}  // namespace Kelm::Terrain
