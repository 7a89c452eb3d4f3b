#pragma once

#include <string>

// One adjustable body shape of the rider rig, as the rider editor's sliders show it.
struct RiderMorphTransform {
    std::string morphId;
    std::string morphLabel;
    float blend = 0;
    float sliderMin = 0;
    float sliderMax = 1;
    bool isInteger = false;
    float startBlend = 0;
    float blendMultiplier = 1;

    // The designed starting blend of the shape.
    float StartBlend() const { return blendMultiplier != 0 ? startBlend / blendMultiplier : 0; }
};
