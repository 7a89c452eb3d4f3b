#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"

// Gives the materials below its object another shader when it starts, on the platforms
// chosen: every material copy whose shader is one of findShaders gets replacementShader.
class RuntimeShaderFindAndReplace : public Engine::Component {
    TAVRIN_COMPONENT(RuntimeShaderFindAndReplace, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<RuntimeShaderFindAndReplace>& t);

    enum class PlatformMask : int {
        None = 0,
        Windows = 1,
        macOS = 2,
        iOS = 4,
        Android = 8,
        Editor = 16,
        Any = -1,
    };

    std::vector<std::string> findShaders;
    std::string replacementShader;
    PlatformMask runOnPlatforms = PlatformMask::Any;

    // Whether the running platform (this Linux build: none of the named ones) is admitted.
    static bool Admits(int mask);
    // The materials of every renderer below the object, replaced in place; the count changed.
    static int ReplaceBelow(Engine::GameObject& root, const std::vector<std::string>& find,
                            const std::string& replacement);

protected:
    void Start() override;
};
