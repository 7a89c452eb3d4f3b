#pragma once

#include <string>
#include <vector>

#include "Scripts/Routes/RuntimeShaderFindAndReplace.h"
#include "engine/Engine.h"

// After every scene load, gives the loaded scene's materials another shader on the platforms
// chosen (as RuntimeShaderFindAndReplace does below its object). One instance: a second copy
// destroys its own object.
class SceneShaderFindAndReplace : public Engine::Component {
    TAVRIN_COMPONENT(SceneShaderFindAndReplace, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<SceneShaderFindAndReplace>& t);

    static SceneShaderFindAndReplace* Instance() { return instance.Get(); }

    std::vector<std::string> findShaders;
    std::string replacementShader;
    RuntimeShaderFindAndReplace::PlatformMask runOnPlatforms =
        RuntimeShaderFindAndReplace::PlatformMask::Any;

    void OnSceneLoaded(const Engine::SceneInfo& scene);

protected:
    void Awake() override;

private:
    static inline Engine::Handle<SceneShaderFindAndReplace> instance;
};
