/*
 * Keeps the register of scene and template documents and the list of loaded scenes, and carries
 * loads and unloads across frames. A load request becomes a PendingLoad, which PerformLoad carries
 * out at once or after ProcessLoads has counted down its frames; SceneLoader does the building. An
 * unload takes two steps: BeginUnload marks the scene and destroys its roots, and a later
 * ProcessLoads drops it from loaded and tells the listeners. Awake methods and listeners may call
 * back in here, which is why pending work leaves its queue before it runs. activeSceneId decides
 * which scene Instantiate builds into.
 */
#include "engine/Core/SceneManager.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/Core/GameObject.h"
#include "engine/Core/Log.h"
#include "engine/Core/Runtime.h"
#include "engine/Core/SceneLoader.h"
#include "engine/Services/Json.h"

namespace Engine {

namespace {
// Scene and template files are small; anything larger is not ours.
constexpr std::uintmax_t kMaximumDocumentBytes = 64ull * 1024 * 1024;
}  // namespace

// This first scene is not persistent, so the first Single load unloads it like any other.
SceneManager::SceneManager(Runtime& runtime) : runtime(runtime) {
    // The scene new objects go to before any scene is loaded.
    loaded.push_back(SceneInfo{nextSceneId++, "", false, false});
    activeSceneId = loaded.back().id;
}

SceneManager::~SceneManager() = default;

// The persistent flag exempts this scene from Single loads and makes UnloadSceneAsync refuse it.
int SceneManager::CreatePersistentScene() {
    loaded.push_back(SceneInfo{nextSceneId++, "DontDestroyOnLoad", true, false});
    return loaded.back().id;
}

// Registering a name again replaces its document. Just the path is stored, so each load reads the
// file anew and sees changes made to it since.
void SceneManager::RegisterSceneFile(std::string name, std::filesystem::path file) {
    scenes[std::move(name)] = Document{std::move(file), nullptr, {}};
}

void SceneManager::RegisterSceneData(std::string name, nlohmann::json document,
                                     std::string origin) {
    scenes[std::move(name)] = Document{std::nullopt, std::move(document), std::move(origin)};
}

void SceneManager::RegisterTemplateFile(std::string name, std::filesystem::path file) {
    templates[std::move(name)] = Document{std::move(file), nullptr, {}};
}

void SceneManager::RegisterTemplateData(std::string name, nlohmann::json document,
                                        std::string origin) {
    templates[std::move(name)] = Document{std::nullopt, std::move(document), std::move(origin)};
}

// Goes through find, which takes the string_view as it is; an unknown name does nothing.
void SceneManager::UnregisterTemplate(std::string_view name) {
    if (auto it = templates.find(name); it != templates.end())
        templates.erase(it);
}

// The registered name is the file name without folder or extension: scenes/caves/one.json becomes
// "one". Names therefore have to be unique across subfolders, since a file found later replaces an
// earlier one. A missing subfolder adds nothing.
void SceneManager::IndexContentFolder(const std::filesystem::path& folder) {
    auto scan = [](const std::filesystem::path& dir, auto&& add) {
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec))
            return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".json") {
                add(entry.path().stem().string(), entry.path());
            }
        }
    };
    scan(folder / "scenes", [this](std::string n, std::filesystem::path p) {
        RegisterSceneFile(std::move(n), std::move(p));
    });
    scan(folder / "templates", [this](std::string n, std::filesystem::path p) {
        RegisterTemplateFile(std::move(n), std::move(p));
    });
}

bool SceneManager::HasScene(std::string_view name) const {
    return scenes.contains(name);
}
bool SceneManager::HasTemplate(std::string_view name) const {
    return templates.contains(name);
}

// A document held in memory is copied out, so it can be built from again. On failure out is left
// untouched and error holds the reason; for a file, origin is set first so that the messages can
// name it.
bool SceneManager::ReadDocument(const std::map<std::string, Document, std::less<>>& index,
                                std::string_view name, nlohmann::json& out, std::string& origin,
                                std::string& error) const {
    auto it = index.find(name);
    if (it == index.end()) {
        error = "nothing named " + std::string(name);
        return false;
    }
    const Document& doc = it->second;
    if (!doc.file) {
        out = doc.data;
        origin = doc.origin;
        return true;
    }
    origin = doc.file->string();
    std::error_code ec;
    auto size = std::filesystem::file_size(*doc.file, ec);
    // The limit is 67,108,864 bytes, and a file of exactly that size still passes. Testing ec
    // covers a file that is missing or has no readable size.
    if (ec || size > kMaximumDocumentBytes) {
        error = origin + ": cannot be read";
        return false;
    }
    std::ifstream in(*doc.file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto parsed = Json::ParseUnordered(buffer.str());
    if (!parsed) {
        error = origin + ": " + parsed.Error();
        return false;
    }
    out = std::move(parsed).Value();
    return true;
}

// A missing name gets the template wording, while a read or parse failure keeps the message that
// names the file.
bool SceneManager::ReadTemplate(std::string_view name, nlohmann::json& out, std::string& origin,
                                std::string& error) const {
    if (!ReadDocument(templates, name, out, origin, error)) {
        if (!templates.contains(name))
            error = "no template named " + std::string(name);
        return false;
    }
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    return QueueLoad(PendingLoad{std::string(name), mode, loadLatencyFrames,
                                 std::make_shared<AsyncOperation>(), std::nullopt});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneDataAsync(std::string name,
                                                                 nlohmann::json document,
                                                                 std::string origin,
                                                                 LoadSceneMode mode) {
    return QueueLoad(PendingLoad{std::move(name), mode, loadLatencyFrames,
                                 std::make_shared<AsyncOperation>(),
                                 Document{std::nullopt, std::move(document), std::move(origin)}});
}

std::shared_ptr<AsyncOperation> SceneManager::QueueLoad(PendingLoad load) {
    // Copied before load is moved into the queue, which would leave load.operation empty.
    auto operation = load.operation;
    pendingLoads.push_back(std::move(load));
    // Without latency the load finishes inside this call, and the operation comes back already
    // done. It leaves the queue first because Awake methods and listeners may queue more loads and
    // so reallocate pendingLoads.
    if (loadLatencyFrames <= 0) {
        PendingLoad now = std::move(pendingLoads.back());
        pendingLoads.pop_back();
        PerformLoad(now);
    }
    return operation;
}

// Bypasses the queue and the latency, so on success the new scene is built and awake on return.
// Scenes replaced by a Single load stay listed as unloading until a later ProcessLoads.
bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    PendingLoad load{std::string(name), mode, 0, std::make_shared<AsyncOperation>(), std::nullopt};
    PerformLoad(load);
    return !load.operation->failed;
}

void SceneManager::PerformLoad(PendingLoad& load) {
    AsyncOperation& op = *load.operation;
    nlohmann::json document;
    std::string origin, error;
    if (load.document) {
        document = std::move(load.document->data);
        origin = std::move(load.document->origin);
    } else if (!ReadDocument(scenes, load.name, document, origin, error)) {
        if (!scenes.contains(load.name))
            error = "no scene named " + load.name;
        // The document is read before any unload begins, so an unknown name or an unreadable file
        // leaves the loaded scenes as they were.
        op.failed = true;
        op.error = error;
        op.isDone = true;
        Log::Error("Scene load failed: {}", error);
        return;
    }
    if (load.mode == LoadSceneMode::Single) {
        // Walks a copy because BeginUnload writes to loaded. These unloads have no operation to
        // report to. They finish in a later ProcessLoads, so listeners hear of the new scene
        // before they hear that the old ones are gone.
        for (const SceneInfo& scene : std::vector<SceneInfo>(loaded)) {
            if (!scene.persistent && !scene.unloading)
                BeginUnload(scene.id, nullptr);
        }
    }
    int id = nextSceneId++;
    loaded.push_back(SceneInfo{id, load.name, false, false});
    SceneLoader loader(runtime, *this, origin, id);
    try {
        loader.BuildScene(document);
    } catch (const std::exception& e) {
        // BuildScene has already destroyed its objects, so just the list entry is left to remove.
        std::erase_if(loaded, [id](const SceneInfo& s) { return s.id == id; });
        op.failed = true;
        op.error = e.what();
        op.isDone = true;
        Log::Error("Scene load failed: {}", e.what());
        return;
    }
    // Set before Release, so that what an Awake instantiates goes to the new scene. Loads in
    // another mode leave the active scene alone.
    if (load.mode == LoadSceneMode::Single)
        activeSceneId = id;
    loader.Release();
    op.progress = 1.0f;
    op.isDone = true;
    NotifyListeners(sceneLoaded, *GetSceneById(id));
}

// A refusal also returns an operation, already done and failed, so callers need no null check. A
// second request for the same scene is refused because GetSceneByName passes over scenes that are
// unloading.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    auto operation = std::make_shared<AsyncOperation>();
    const SceneInfo* scene = GetSceneByName(name);
    if (scene == nullptr || scene->persistent || scene->unloading) {
        operation->failed = true;
        operation->isDone = true;
        operation->error = "no loaded scene named " + std::string(name);
        Log::Warning("Scene unload refused: {}", operation->error);
        return operation;
    }
    BeginUnload(scene->id, operation);
    return operation;
}

// Each call has its own try, so a listener that throws does not keep the rest from hearing the
// event.
void SceneManager::NotifyListeners(
    const std::vector<std::function<void(const SceneInfo&)>>& listeners, SceneInfo info) {
    // A listener may add listeners or load scenes: it runs on copies of both.
    for (auto& listener : std::vector(listeners)) {
        try {
            listener(info);
        } catch (const std::exception& e) {
            Log::Error("Scene event listener for {} failed: {}", info.name, e.what());
        } catch (...) {
            Log::Error("Scene event listener for {} failed with an unknown exception", info.name);
        }
    }
}

// Takes the earliest suitable entry: with scene 1 unloading, 2 persistent and 3 plainly loaded,
// the choice is 3. With no such scene left, new objects go to the persistent one.
void SceneManager::ChooseActiveSceneInsteadOf(int sceneId) {
    auto next = std::find_if(loaded.begin(), loaded.end(), [sceneId](const SceneInfo& s) {
        return s.id != sceneId && !s.persistent && !s.unloading;
    });
    activeSceneId = next != loaded.end() ? next->id : runtime.PersistentSceneId();
}

void SceneManager::BeginUnload(int sceneId, const std::shared_ptr<AsyncOperation>& operation) {
    for (SceneInfo& scene : loaded) {
        if (scene.id == sceneId)
            scene.unloading = true;
    }
    // Objects made for the rest of the frame go to a scene that stays.
    if (activeSceneId == sceneId)
        ChooseActiveSceneInsteadOf(sceneId);
    // The roots come as handles, and each is tested because its object may be gone by the time its
    // turn comes.
    for (const Handle<GameObject>& root : runtime.RootObjects(sceneId)) {
        if (GameObject* object = root.Get())
            runtime.Destroy(*object);
    }
    pendingUnloads.push_back(PendingUnload{sceneId, operation});
}

void SceneManager::ProcessLoads() {
    // Unloads requested last frame: their objects went at its end.
    std::vector<PendingUnload> unloads;
    // Emptying the queue first makes an unload requested by a listener wait for the next call.
    unloads.swap(pendingUnloads);
    for (PendingUnload& unload : unloads) {
        auto it = std::find_if(loaded.begin(), loaded.end(),
                               [&](const SceneInfo& s) { return s.id == unload.sceneId; });
        if (it == loaded.end())
            continue;
        SceneInfo info = *it;
        // Roots that joined the scene after the request (taken out of its tree) go too.
        for (const Handle<GameObject>& root : runtime.RootObjects(info.id)) {
            if (GameObject* object = root.Get())
                runtime.DestroyImmediate(*object);
        }
        // Searches again instead of reusing the iterator from above, because destroying objects
        // can run code that loads a scene and reallocates loaded.
        loaded.erase(std::find_if(loaded.begin(), loaded.end(),
                                  [&](const SceneInfo& s) { return s.id == info.id; }));
        if (activeSceneId == info.id)
            ChooseActiveSceneInsteadOf(info.id);
        // Null when a Single load started the unload.
        if (unload.operation) {
            unload.operation->progress = 1.0f;
            unload.operation->isDone = true;
        }
        NotifyListeners(sceneUnloaded, info);
    }
    // Due loads are moved out before the first is performed, since performing one may queue
    // others. A load queued with framesLeft 3 drops to 2 and then 1 with progress at 0.5, and runs
    // on the third call.
    std::vector<PendingLoad> due;
    for (auto it = pendingLoads.begin(); it != pendingLoads.end();) {
        if (--it->framesLeft <= 0) {
            due.push_back(std::move(*it));
            it = pendingLoads.erase(it);
        } else {
            it->operation->progress = 0.5f;
            ++it;
        }
    }
    for (PendingLoad& load : due)
        PerformLoad(load);
}

// Passing over unloading scenes lets a new load of the same name be found while the old one goes
// away. The pointer leads into loaded, so it must not be kept across a load or unload.
const SceneInfo* SceneManager::GetSceneByName(std::string_view name) const {
    for (const SceneInfo& scene : loaded) {
        if (scene.name == name && !scene.unloading)
            return &scene;
    }
    return nullptr;
}

// Unlike the lookup by name, this also finds scenes that are unloading.
const SceneInfo* SceneManager::GetSceneById(int id) const {
    for (const SceneInfo& scene : loaded) {
        if (scene.id == id)
            return &scene;
    }
    return nullptr;
}

std::vector<SceneInfo> SceneManager::LoadedScenes() const {
    return loaded;
}

// A scene on its way out cannot be chosen, as the lookup skips it; on false the active scene stays
// as it was.
bool SceneManager::SetActiveScene(std::string_view name) {
    const SceneInfo* scene = GetSceneByName(name);
    if (scene == nullptr)
        return false;
    activeSceneId = scene->id;
    return true;
}

Handle<GameObject> SceneManager::Instantiate(std::string_view templateName, Transform* parent) {
    nlohmann::json document;
    std::string origin, error;
    if (!ReadTemplate(templateName, document, origin, error)) {
        Log::Error("Instantiate failed: {}", error);
        return {};
    }
    return BuildCopy(document, origin, parent, nullptr);
}

// The copy goes through JSON, so it carries what the object keys and registered fields cover and
// no other state. Passing the original lets ResolveId point references inside its tree at the
// copy.
Handle<GameObject> SceneManager::Instantiate(GameObject& original, Transform* parent) {
    return BuildCopy(SceneLoader::Serialize(original), "copy of " + original.name, parent,
                     &original);
}

Handle<GameObject> SceneManager::BuildCopy(const nlohmann::json& document,
                                           const std::string& origin, Transform* parent,
                                           const GameObject* cloneSource) {
    // Depth 1 makes the loader treat the document as a template: paths start below its root, and
    // it counts as the first level towards the nesting limit.
    SceneLoader loader(runtime, *this, origin, activeSceneId, 1);
    if (cloneSource != nullptr)
        loader.SetCloneSource(*cloneSource);
    try {
        // References are settled inside BuildTemplate, before Release runs the first Awake.
        // Holding the shared pointer keeps the object in memory for Self even if an Awake destroys
        // it.
        std::shared_ptr<GameObject> made = loader.BuildTemplate(document, parent);
        loader.Release();
        return made->Self();
    } catch (const std::exception& e) {
        Log::Error("Instantiate failed: {}", e.what());
        return {};
    }
}

}  // namespace Engine
