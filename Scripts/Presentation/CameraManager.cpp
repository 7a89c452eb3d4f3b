#include "Scripts/Presentation/CameraManager.h"

#include <algorithm>
#include <stdexcept>

#include "Scripts/Core/GameSetting.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Services/AsciiText.h"
#include "engine/UI/Text.h"

namespace {

[[maybe_unused]] const bool farClipFollowsSettings = [] {
    GameSetting::Subscribe("far", [](const SettingValue& v, GameSetting::Source) {
        CameraManager::FarClipPlane = SettingAs<float>(v);
    });
    return true;
}();

std::string Squashed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out.push_back(c);
    }
    return Engine::AsciiText::ToLower(out);
}

bool InOnlineSession() {
    const World* world = World::Instance();
    return world != nullptr && world->session && world->session->online;
}

}  // namespace

void CameraManager::AddCamera(const Engine::Handle<Engine::Camera>& camera, bool setToActive) {
    const Engine::Camera* added = camera.Get();
    Engine::Log::Info("Added camera: {}", added ? added->gameObject->name : "null");
    _cameras.push_back(camera);
    if (setToActive && added != nullptr) {
        activeCamera = camera;
        Engine::Log::Info("Active camera set to: {}", added->gameObject->name);
    }
}

void CameraManager::SetCamera(const Engine::Handle<Engine::Camera>& camera, bool updateLabel,
                              bool manual) {
    const std::vector<Engine::Handle<Engine::Camera>> live = Cameras();
    const auto listed = std::find(live.begin(), live.end(), camera);
    if (listed == live.end()) {
        const Engine::Camera* missing = camera.Get();
        throw std::invalid_argument((missing ? missing->gameObject->name : std::string("null")) +
                                    NotListedSuffix);
    }
    activeCamera = camera;
    const std::string& name = camera->gameObject->name;
    Engine::Log::Info("Active camera set to: {}", name);
    if (name.empty()) {
        Engine::Log::Error("ActiveCamera Name null");
    } else if (manual && IsAutomatic(name)) {
        if (autoSkips >= live.size()) {
            Engine::Log::Warning("No camera to pick by hand");
            return;
        }
        // Step on from this camera, wherever the manual cycle stood.
        cameraIndex = static_cast<std::size_t>(listed - live.begin());
        ++autoSkips;
        struct Unwind {
            std::size_t& count;
            ~Unwind() { --count; }
        } unwind{autoSkips};
        NextCamera();
        Engine::Log::Info("Skip auto camera");
        return;
    }
    if (updateLabel)
        UpdateCameraLabel("");
}

void CameraManager::SetCamera(const std::string& name, bool updateLabel, bool manual,
                              bool shuffle) {
    const Engine::Handle<Engine::Camera> found = FindCamera(name, shuffle);
    if (!found)
        throw std::invalid_argument(name + NotListedSuffix);
    SetCamera(found, updateLabel, manual);
}

std::vector<Engine::Handle<Engine::Camera>> CameraManager::Cameras() const {
    std::vector<Engine::Handle<Engine::Camera>> live;
    std::copy_if(_cameras.begin(), _cameras.end(), std::back_inserter(live),
                 [](const Engine::Handle<Engine::Camera>& camera) { return camera.Get(); });
    return live;
}

Engine::Handle<Engine::Camera> CameraManager::FindCamera(const std::string& name,
                                                         bool randomize) const {
    std::vector<Engine::Handle<Engine::Camera>> live = Cameras();
    if (randomize)
        Vendor::Shuffle(live);
    for (const Engine::Handle<Engine::Camera>& camera : live) {
        Engine::GameObject& object = *camera->gameObject;
        if (CamNameMatches(object.name, name) ||
            CamNameMatches(object.transform.Root().gameObject->name, name))
            return camera;
    }
    return {};
}

bool CameraManager::CamNameMatches(const std::string& camName, const std::string& name) {
    return Squashed(camName).find(Squashed(name)) != std::string::npos;
}

bool CameraManager::IsAutomatic(const std::string& camName) {
    return camName.find(AutomaticMark) != std::string::npos;
}

void CameraManager::SetCamera(const std::string& name) {
    Engine::Handle<Engine::Camera> found = FindCamera(name);
    if (!found) {
        Engine::Log::Warning("No camera named {} to switch to", name);
        return;
    }
    activeCamera = found;
    Engine::Log::Info("Active camera set to: {}", found->gameObject->name);
}

bool CameraManager::OnPlayerCamera() const {
    const Engine::Camera* active = activeCamera.Get();
    return active != nullptr && active->gameObject->name == "Camera";
}

// --- Picking by hand ---

bool CameraManager::SetCameraManual(std::size_t index) {
    if (TVMode) {
        TVMode = false;
    } else if (index == 0 && !InOnlineSession()) {
        SetCamera("helicopter", false, false, false);
        TVMode = true;
        UpdateCameraLabel("TV Mode");
        return false;
    }
    const std::vector<Engine::Handle<Engine::Camera>> live = Cameras();
    if (index >= live.size())
        return false;
    Engine::Log::Info("Setting camera to index {}", index);
    SetCamera(live[index], false, true);
    return true;
}

void CameraManager::NextCamera() {
    const std::size_t count = Cameras().size();
    if (count == 0) {
        Engine::Log::Warning("No camera to cycle to");
        return;
    }
    cameraIndex = cameraIndex + 1 >= count ? 0 : cameraIndex + 1;
    if (SetCameraManual(cameraIndex))
        UpdateCameraLabel("");
}

void CameraManager::CycleCamera() {
    if (const World* world = World::Instance(); world != nullptr && world->PodiumActive)
        return;
    NextCamera();
    lastCameraCycle = Engine::Time::TimeSinceStart();
}

// --- Label ---

void CameraManager::UpdateCameraLabel(const std::string& nameOverride) {
    std::string text = nameOverride;
    if (text.empty()) {
        const Engine::Camera* active = activeCamera.Get();
        text = active != nullptr ? active->gameObject->name : "";
    }
    if (text == "Camera")
        text = "Player";
    StopRoutine(labelRoutine);
    labelRoutine = StartRoutine(ShowCameraName(std::move(text)));
}

Engine::Routine CameraManager::ShowCameraName(std::string name) {
    if (Engine::Text* label = Label())
        label->SetPlainText(name);
    co_await Engine::WaitForSeconds{LabelSeconds};
    if (Engine::Text* label = Label())
        label->SetPlainText("");
}

Engine::Text* CameraManager::Label() {
    if (!cameraLabel) {
        if (const MenuScreens* ui = MenuScreens::Main()) {
            if (Engine::Transform* child = ui->transform->Find(LabelPath))
                cameraLabel = child->gameObject->GetComponent<Engine::Text>();
        }
    }
    return cameraLabel.Get();
}

TAVRIN_REGISTER_COMPONENT(CameraManager);
