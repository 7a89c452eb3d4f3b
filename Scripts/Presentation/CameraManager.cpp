#include "Scripts/Presentation/CameraManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Services/AsciiText.h"

namespace {

std::string Squashed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out.push_back(c);
    }
    return Engine::AsciiText::ToLower(out);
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

void CameraManager::SetCamera(const Engine::Handle<Engine::Camera>& camera, bool, bool) {
    const std::vector<Engine::Handle<Engine::Camera>> live = Cameras();
    if (std::find(live.begin(), live.end(), camera) == live.end()) {
        const Engine::Camera* missing = camera.Get();
        throw std::invalid_argument((missing ? missing->gameObject->name : std::string("null")) +
                                    " is not part of the cameras list");
    }
    activeCamera = camera;
    Engine::Log::Info("Active camera set to: {}", camera->gameObject->name);
}

std::vector<Engine::Handle<Engine::Camera>> CameraManager::Cameras() const {
    std::vector<Engine::Handle<Engine::Camera>> live;
    std::copy_if(_cameras.begin(), _cameras.end(), std::back_inserter(live),
                 [](const Engine::Handle<Engine::Camera>& camera) { return camera.Get(); });
    return live;
}

Engine::Handle<Engine::Camera> CameraManager::FindCamera(const std::string& name) const {
    for (const Engine::Handle<Engine::Camera>& camera : Cameras()) {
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

TAVRIN_REGISTER_COMPONENT(CameraManager);
