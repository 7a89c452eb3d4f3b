#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Services/FileSystem.h"

// A text file of the built-in content or of a content bundle.
class TextAsset {
public:
    std::string name;
    std::string text;

    // Null when the file cannot be read.
    static std::shared_ptr<TextAsset> LoadResource(const std::filesystem::path& file,
                                                   const std::string& name) {
        auto read = Engine::FileSystem::ReadText(file);
        if (!read) {
            return nullptr;
        }
        auto asset = std::make_shared<TextAsset>();
        asset->name = name;
        asset->text = std::move(read).Value();
        return asset;
    }
};
