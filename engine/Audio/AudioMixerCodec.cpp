/*
 * Reads a mixer from JSON and writes it back, throwing FieldError for data it does not accept.
 */
#include "engine/Audio/AudioMixerCodec.h"

#include <cmath>

namespace Engine {

void FieldCodec<std::shared_ptr<AudioMixer>>::Read(const nlohmann::json& j,
                                                   std::shared_ptr<AudioMixer>& out,
                                                   FieldContext& ctx) {
    // Cleared first, so null gives no mixer and a failed read leaves none behind; the new mixer is
    // handed over only after every check has passed.
    out.reset();
    if (j.is_null())
        return;
    if (!j.is_object())
        throw FieldError("expected a mixer object {\"name\": ...} or null");
    auto made = std::make_shared<AudioMixer>();
    for (const auto& [key, value] : j.items()) {
        if (key == "name") {
            FieldCodec<std::string>::Read(value, made->name, ctx);
        } else if (key == "volume") {
            float decibels = 0.0f;
            FieldCodec<float>::Read(value, decibels, ctx);
            if (!made->SetFloat(AudioMixer::VolumeParameter, decibels))
                throw FieldError("volume: must be a finite number of decibels");
        } else {
            throw FieldError(key + ": unknown key");
        }
    }
    // Tested after the loop, so a missing name and an empty one fail alike.
    if (made->name.empty())
        throw FieldError("name: a mixer needs a name");
    out = std::move(made);
}

nlohmann::json FieldCodec<std::shared_ptr<AudioMixer>>::Write(
    const std::shared_ptr<AudioMixer>& mixer, FieldContext&) {
    if (!mixer)
        return nullptr;
    // The current level is written, so it becomes the starting level when read back.
    float decibels = 0.0f;
    mixer->GetFloat(AudioMixer::VolumeParameter, decibels);
    return {{"name", mixer->name}, {"volume", decibels}};
}

}  // namespace Engine
