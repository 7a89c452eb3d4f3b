/*
 * Swaps the shader on materials at and below its object once at start. Start checks the platform
 * mask first and the settings second, so an object not meant for this platform logs no warning.
 * ReplaceBelow does the work and needs no component, only a root object and the names.
 */
#include "Scripts/Routes/RuntimeShaderFindAndReplace.h"

#include <algorithm>

#include "engine/Render/Material.h"
#include "engine/Render/Renderer.h"

void RuntimeShaderFindAndReplace::Reflect(Engine::TypeBuilder<RuntimeShaderFindAndReplace>& t) {
    t.Field("findShaders", &RuntimeShaderFindAndReplace::findShaders)
        .Field("replacementShader", &RuntimeShaderFindAndReplace::replacementShader)
        .Field("runOnPlatforms", &RuntimeShaderFindAndReplace::runOnPlatforms);
}

bool RuntimeShaderFindAndReplace::Admits(int mask) {
    // No bit names this desktop build, so only Any admits it.
    return mask == static_cast<int>(PlatformMask::Any);
}

int RuntimeShaderFindAndReplace::ReplaceBelow(Engine::GameObject& root,
                                              const std::vector<std::string>& find,
                                              const std::string& replacement) {
    // Counts material slots, not distinct materials: one material shared by two renderers is
    // cloned twice and adds 2.
    int replaced = 0;
    for (auto& renderer : root.GetComponentsInChildren<Engine::Renderer>(true)) {
        // Taken by reference so that the clone replaces the entry in the renderer's own list.
        for (auto& material : renderer->materials) {
            if (!material || std::find(find.begin(), find.end(), material->shader) == find.end())
                continue;
            // The renderer's own copy: other renderers sharing the material keep theirs.
            material = material->Clone();
            material->shader = replacement;
            ++replaced;
        }
    }
    return replaced;
}

void RuntimeShaderFindAndReplace::Start() {
    if (!Admits(static_cast<int>(runOnPlatforms)))
        return;
    if (findShaders.empty() || replacementShader.empty()) {
        Engine::Log::Warning(
            "RuntimeShaderFindAndReplace: Missing shaders to find or replacement shader.");
        return;
    }
    ReplaceBelow(*gameObject, findShaders, replacementShader);
}

TAVRIN_REGISTER_COMPONENT(RuntimeShaderFindAndReplace);
