/*
 * Holds named levels in a map that the constructor alone fills, so setting a name outside it fails
 * instead of adding it.
 */
#include "engine/Audio/AudioMixer.h"

#include <cmath>

namespace Engine {

AudioMixer::AudioMixer() {
    parameters.emplace(VolumeParameter, 0.0f);
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    auto it = parameters.find(parameter);
    if (it == parameters.end() || !std::isfinite(value))
        return false;
    it->second = value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    auto it = parameters.find(parameter);
    if (it == parameters.end())
        return false;
    value = it->second;
    return true;
}

float AudioMixer::Gain() const {
    float decibels = 0.0f;
    GetFloat(VolumeParameter, decibels);
    return DecibelsToLinear(decibels);
}

float AudioMixer::DecibelsToLinear(float decibels) {
    // Written as a negated test so that NaN ends up silent too. Otherwise -20 dB gives 10^(-20/20)
    // = 0.1.
    if (!(decibels > SilenceDecibels))
        return 0.0f;
    return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixer::LinearToDecibels(float linear) {
    // Zero, negative and NaN inputs have no usable logarithm.
    if (!(linear > 0.0f))
        return SilenceDecibels;
    return std::max(SilenceDecibels, 20.0f * std::log10(linear));
}

}  // namespace Engine
