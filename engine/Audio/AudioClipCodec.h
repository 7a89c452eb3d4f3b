#pragma once

#include <memory>

#include "engine/Audio/AudioClip.h"
#include "engine/Core/FieldCodec.h"

namespace Engine {

// A sound in scene data: "category/name" of the built-in content ("music/MainTitle" for
// content/music/MainTitle.ogg), or null. A sound the content does not hold is logged and left
// empty, so a scene still loads without it.
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<AudioClip>& out, FieldContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<AudioClip>& clip, FieldContext& ctx);
};

}  // namespace Engine
