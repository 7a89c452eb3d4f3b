#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Services/FileSystem.h"

namespace Engine {

// A sound of the built-in content or of a content bundle. Decoding waits for the engine's
// audio model; for now a clip is its name and file.
class AudioClip {
public:
    std::string name;
    std::filesystem::path file;

    static std::shared_ptr<AudioClip> LoadResource(const std::filesystem::path& path,
                                                   const std::string& name) {
        if (!FileSystem::IsFile(path)) {
            return nullptr;
        }
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->file = path;
        return clip;
    }
};

}  // namespace Engine
