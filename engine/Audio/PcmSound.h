#pragma once

#include <vector>

namespace Engine {

// Decoded sound: interleaved float samples in -1..1.
struct PcmSound {
    int channels = 0;
    int frequency = 0;
    std::vector<float> samples;
};

}  // namespace Engine
