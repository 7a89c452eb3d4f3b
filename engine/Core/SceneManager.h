#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Core/Handle.h"

namespace Engine {

class Runtime;
class GameObject;
class Transform;

enum class LoadSceneMode { Single, Additive };

// Progress of a scene load or unload. Done when the scene's objects exist (load) or are
// gone (unload); failed with a message naming the file, object and field at fault.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool failed = false;
    std::string error;
};

struct SceneInfo {
    int id = 0;
    std::string name;
    bool persistent = false;
    bool unloading = false;
};

// Scenes and templates are JSON documents looked up by exact name in an index: a folder of
// files, or documents registered from memory (content bundles). A name from outside is only
// ever a key of this index, never part of a path.
class SceneManager {
public:
    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    // The index.
    void RegisterSceneFile(std::string name, std::filesystem::path file);
    void RegisterSceneData(std::string name, nlohmann::json document, std::string origin);
    void RegisterTemplateFile(std::string name, std::filesystem::path file);
    void RegisterTemplateData(std::string name, nlohmann::json document, std::string origin);
    void UnregisterTemplate(std::string_view name);
    // Registers every "*.json" of folder/scenes and folder/templates under its file stem.
    void IndexContentFolder(const std::filesystem::path& folder);
    bool HasScene(std::string_view name) const;
    bool HasTemplate(std::string_view name) const;
    // The parsed template document and a label for messages; false with an error text.
    bool ReadTemplate(std::string_view name, nlohmann::json& out, std::string& origin,
                      std::string& error) const;

    // Loading. The load happens `loadLatencyFrames` frames after the request (0: within the
    // call). Single unloads every other scene but the persistent one first.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Additive);
    // Loads a scene document that is not in the index (a scene of a content bundle) under
    // the given name, like LoadSceneAsync.
    std::shared_ptr<AsyncOperation> LoadSceneDataAsync(
        std::string name, nlohmann::json document, std::string origin,
        LoadSceneMode mode = LoadSceneMode::Additive);
    // Loads within the call; false (and logged) on error.
    bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Additive);
    // The scene's objects are destroyed at the end of this frame; the unloaded event
    // follows at the start of the next frame. An active scene hands its role on at once.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    int loadLatencyFrames = 1;

    const SceneInfo* GetSceneByName(std::string_view name) const;
    const SceneInfo* GetSceneById(int id) const;
    std::vector<SceneInfo> LoadedScenes() const;
    int ActiveSceneId() const { return activeSceneId; }
    const SceneInfo* ActiveScene() const { return GetSceneById(activeSceneId); }
    bool SetActiveScene(std::string_view name);

    // Events.
    std::vector<std::function<void(const SceneInfo&)>> sceneLoaded;
    std::vector<std::function<void(const SceneInfo&)>> sceneUnloaded;

    // Templates. The copy is made in the active scene, under `parent` when given.
    Handle<GameObject> Instantiate(std::string_view templateName, Transform* parent = nullptr);
    // A copy of a live object and its descendants: the fields of the field tables, the
    // active and enabled flags and the transforms are copied; references inside the copied
    // tree point into the copy.
    Handle<GameObject> Instantiate(GameObject& original, Transform* parent = nullptr);

    // Frame-loop entry: performs loads and unloads that are due.
    void ProcessLoads();
    int CreatePersistentScene();

private:
    struct Document {
        std::optional<std::filesystem::path> file;
        nlohmann::json data;
        std::string origin;
    };
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        int framesLeft;
        std::shared_ptr<AsyncOperation> operation;
        std::optional<Document> document;  // set for a document from outside the index
    };
    struct PendingUnload {
        int sceneId;
        std::shared_ptr<AsyncOperation> operation;
    };

    // The parsed document and a label for messages, or an error text.
    bool ReadDocument(const std::map<std::string, Document, std::less<>>& index,
                      std::string_view name, nlohmann::json& out, std::string& origin,
                      std::string& error) const;
    std::shared_ptr<AsyncOperation> QueueLoad(PendingLoad load);
    void PerformLoad(PendingLoad& load);
    void BeginUnload(int sceneId, const std::shared_ptr<AsyncOperation>& operation);
    // Another loaded scene that is not being unloaded, else the persistent one.
    void ChooseActiveSceneInsteadOf(int sceneId);
    // Builds one template document (or the data of a live tree) in the active scene.
    Handle<GameObject> BuildCopy(const nlohmann::json& document, const std::string& origin,
                                 Transform* parent, const GameObject* cloneSource);
    // A listener's exception is logged; the others and the rest of the frame go on.
    static void NotifyListeners(const std::vector<std::function<void(const SceneInfo&)>>& listeners,
                                SceneInfo info);

    Runtime& runtime;
    std::map<std::string, Document, std::less<>> scenes;
    std::map<std::string, Document, std::less<>> templates;
    std::vector<SceneInfo> loaded;
    std::vector<PendingLoad> pendingLoads;
    std::vector<PendingUnload> pendingUnloads;
    int activeSceneId = 0;
    int nextSceneId = 0;
};

}  // namespace Engine
