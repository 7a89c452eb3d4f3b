#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Render/Camera.h"

// STAND-IN for the camera registry of a ride: cameras are registered in a list and found by a
// loose match on their object's or root object's name; one of them is active. The broadcast
// director, manual cycling and the camera label come with the presentation work.
class CameraManager : public Engine::Component {
    TAVRIN_COMPONENT(CameraManager, Engine::Component)
public:
    static CameraManager* Instance() { return instance.Get(); }

    Engine::Handle<Engine::Camera> activeCamera;
    bool TVMode = false;
    // The render distance the settings write (0..1); the race cameras read it.
    static inline float FarClipPlane = 0.8f;

    // Appends the camera (no duplicate check); with setToActive it becomes the active camera.
    void AddCamera(const Engine::Handle<Engine::Camera>& camera, bool setToActive);
    // Makes a registered camera the active one; throws std::invalid_argument naming the camera
    // when it is not registered (nothing changes then). The camera label and the skipping of
    // automatic cameras chosen by hand come with the broadcast director.
    void SetCamera(const Engine::Handle<Engine::Camera>& camera, bool updateLabel, bool manual);
    // The registered cameras that still exist, in registration order.
    std::vector<Engine::Handle<Engine::Camera>> Cameras() const;
    // The first live camera whose object or root object name matches; none when none does.
    Engine::Handle<Engine::Camera> FindCamera(const std::string& name) const;
    // camName, without spaces and letter case, contains name without spaces and letter case.
    static bool CamNameMatches(const std::string& camName, const std::string& name);
    // Makes the first camera matching the name active; a name no camera matches changes
    // nothing (logged), so a scene without that camera never stops the caller.
    void SetCamera(const std::string& name);
    // The active camera is the orbit rig's, whose object is named exactly "Camera".
    bool OnPlayerCamera() const;

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    std::vector<Engine::Handle<Engine::Camera>> _cameras;
    static inline Engine::Handle<CameraManager> instance;
};
