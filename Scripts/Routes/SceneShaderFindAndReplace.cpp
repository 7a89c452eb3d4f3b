/*
 * Lets one component act on scene loads: the first Awake claims the static handle and subscribes
 * to sceneLoaded, and a load then runs the replacement over the root objects of the loaded scene.
 * The platform test and the material walk are those of RuntimeShaderFindAndReplace.
 */
#include "Scripts/Routes/SceneShaderFindAndReplace.h"

void SceneShaderFindAndReplace::Reflect(Engine::TypeBuilder<SceneShaderFindAndReplace>& t) {
    t.Field("findShaders", &SceneShaderFindAndReplace::findShaders)
        .Field("replacementShader", &SceneShaderFindAndReplace::replacementShader)
        .Field("runOnPlatforms", &SceneShaderFindAndReplace::runOnPlatforms);
}

void SceneShaderFindAndReplace::Awake() {
    // The handle reads as empty once its component is gone, so a later copy can then take over and
    // subscribe anew.
    if (instance) {
        gameObject->Owner().Destroy(*gameObject);
        return;
    }
    instance = SelfAs<SceneShaderFindAndReplace>();
    // The listener outlives a destroyed instance harmlessly: its handle then reads as gone.
    const Engine::Handle<SceneShaderFindAndReplace> self = instance;
    gameObject->Owner().Scenes().sceneLoaded.push_back([self](const Engine::SceneInfo& scene) {
        if (SceneShaderFindAndReplace* live = self.Get())
            live->OnSceneLoaded(scene);
    });
}

void SceneShaderFindAndReplace::OnSceneLoaded(const Engine::SceneInfo& scene) {
    if (!RuntimeShaderFindAndReplace::Admits(static_cast<int>(runOnPlatforms)))
        return;
    if (findShaders.empty() || replacementShader.empty())
        return;
    for (const Engine::Handle<Engine::GameObject>& root : gameObject->Owner().RootObjects(scene.id))
        if (root)
            RuntimeShaderFindAndReplace::ReplaceBelow(*root, findShaders, replacementShader);
}

TAVRIN_REGISTER_COMPONENT(SceneShaderFindAndReplace);
