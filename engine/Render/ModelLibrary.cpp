/*
 * Turns model names into parsed models through one process-wide cache. A miss goes from the
 * content index to a disk load, and the outcome, null included, is stored. Mesh lookups use the
 * same cache.
 */
#include "engine/Render/ModelLibrary.h"

#include <map>
#include <mutex>
#include <string>

#include "engine/Core/Log.h"
#include "engine/Services/ContentIndex.h"

namespace Engine {

std::shared_ptr<const ModelFile> ModelLibrary::Shared(std::string_view name) {
    static std::mutex mutex;
    // std::less<> lets find compare a string_view directly, with no temporary std::string.
    static std::map<std::string, std::shared_ptr<const ModelFile>, std::less<>> models;
    // Held through the load too, so threads asking for one new name parse it once, while other
    // lookups wait.
    const std::lock_guard lock(mutex);
    if (const auto found = models.find(name); found != models.end())
        return found->second;
    std::shared_ptr<const ModelFile> model;
    if (const auto path = ContentIndex::Instance().Find("models", name)) {
        auto loaded = ModelFile::Load(path->string());
        if (loaded.Ok())
            model = std::make_shared<const ModelFile>(std::move(loaded).Value());
        else
            Log::Error("Model \"{}\" cannot be used: {}", name, loaded.Error());
    } else {
        Log::Warning("No built-in model named \"{}\"", name);
    }
    models.emplace(std::string(name), model);  // a failure is remembered, so it logs once
    return model;
}

std::shared_ptr<Mesh> ModelLibrary::SharedMesh(std::string_view model, std::string_view node) {
    const auto file = Shared(model);
    if (!file)
        return nullptr;
    const int index = file->FindNode(node);
    if (index < 0)
        return nullptr;
    // A node without a mesh holds -1, which must not reach the cast below.
    const int mesh = file->nodes[static_cast<std::size_t>(index)].mesh;
    return mesh >= 0 ? file->meshes[static_cast<std::size_t>(mesh)] : nullptr;
}

}  // namespace Engine
