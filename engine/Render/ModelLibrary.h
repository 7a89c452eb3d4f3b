#pragma once

#include <memory>
#include <string_view>

#include "engine/Render/Mesh.h"
#include "engine/Render/ModelFile.h"

namespace Engine {

// The built-in models (content category "models"), each read once and shared. A model name
// is looked up in the content index, never joined into a path.
class ModelLibrary {
public:
    // The model, or nullptr when there is none of that name or it cannot be read (the reason
    // is logged once per name).
    static std::shared_ptr<const ModelFile> Shared(std::string_view name);
    // The mesh a node of a model shows, or nullptr.
    static std::shared_ptr<Mesh> SharedMesh(std::string_view model, std::string_view node);
};

}  // namespace Engine
