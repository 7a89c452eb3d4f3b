#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/Render/PostProcessProfile.h"

namespace Engine {
class Camera;
class PostProcessVolume;
}  // namespace Engine

// The one camera that renders a ride: the camera manager poses it like the active camera
// every frame and every physics step. It takes its place with the manager when it wakes, and
// each frame takes on the active camera's post-processing profile (its own without one), with
// the motion blur switched by the player's setting.
class MasterCamera : public Engine::Component {
    TAVRIN_COMPONENT(MasterCamera, Engine::Component)
public:
    Engine::Handle<Engine::Camera> camera;
    Engine::Handle<Engine::PostProcessVolume> volume;
    std::shared_ptr<Engine::PostProcessProfile> originProfile;
    std::shared_ptr<Engine::PostProcessProfile> lastProfile;
    // The motion-blur setting of the current profile, or none.
    Engine::PostProcessProfile::MotionBlur* motionBlur = nullptr;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
};
