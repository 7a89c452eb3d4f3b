#pragma once

namespace Kelm {

// A trainer's resistance range in the raw units of its Supported Resistance Level Range
// characteristic; no scaling is applied anywhere.
struct SupportedResistanceRange {
    float Min = 100.0f;
    float Max = 255.0f;
    float Step = 1.0f;
};

}  // namespace Kelm
