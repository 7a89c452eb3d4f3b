#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Engine {

// A mix bus with named exposed parameters; "Volume" is its level in decibels (0 dB = unity,
// -80 dB and below = silence).
class AudioMixer {
public:
    static constexpr const char* VolumeParameter = "Volume";
    static constexpr float SilenceDecibels = -80.0f;

    std::string name;

    AudioMixer();
    // False for a parameter the mixer does not expose or a value that is not finite.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    // The linear gain of the "Volume" parameter.
    float Gain() const;

    static float DecibelsToLinear(float decibels);
    static float LinearToDecibels(float linear);

private:
    std::map<std::string, float, std::less<>> parameters;
};

}  // namespace Engine
