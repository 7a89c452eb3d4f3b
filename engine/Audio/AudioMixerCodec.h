#pragma once

#include <memory>

#include "engine/Audio/AudioMixer.h"
#include "engine/Core/FieldCodec.h"

namespace Engine {

// A mixer in scene data: {"name": "Music"}, optionally with "volume", its starting level in
// decibels; null for none. Each object of data makes a mixer of its own.
template <>
struct FieldCodec<std::shared_ptr<AudioMixer>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<AudioMixer>& out, FieldContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<AudioMixer>& mixer, FieldContext& ctx);
};

}  // namespace Engine
