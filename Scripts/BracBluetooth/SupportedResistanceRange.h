#pragma once

namespace Kelm {

// A trainer's resistance range in the raw units of its Supported Resistance Level Range
// characteristic; no scaling is applied anywhere. All 0 until the trainer reported it, so no
// level is sent in units the trainer never named.
struct SupportedResistanceRange {
    float Min = 0.0f;
    float Max = 0.0f;
    float Step = 0.0f;
};

}  // namespace Kelm
