#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Render/Camera.h"

namespace Engine {
class Text;
}

// The camera registry of a ride: cameras are registered in a list and found by a loose match
// on their object's or root object's name; one of them is active. It answers picking a camera
// by name and cycling through them by hand; a camera whose name contains "(AC)" is automatic
// and never picked by hand. STAND-IN: the broadcast director that cuts on its own while
// TVMode is on, the audio listener, the master camera and the weather's follow point come
// with the race cameras.
class CameraManager : public Engine::Component {
    TAVRIN_COMPONENT(CameraManager, Engine::Component)
public:
    static CameraManager* Instance() { return instance.Get(); }

    static constexpr const char* AutomaticMark = "(AC)";
    static constexpr const char* NotListedSuffix = " is not part of the cameras list";
    static constexpr const char* LabelPath = "Ingame/CameraLabel";  // under the main GameUI
    static constexpr float LabelSeconds = 5.0f;

    Engine::Handle<Engine::Camera> activeCamera;
    bool TVMode = false;
    // The render distance the settings write (0..1); the race cameras read it.
    static inline float FarClipPlane = 0.8f;
    // Position of the manual cycle in the live camera list.
    std::size_t cameraIndex = 0;
    // Game time of the last manual cycle.
    double lastCameraCycle = 0;
    // The label that shows the camera's name for a few seconds; found under the main GameUI
    // on first use.
    Engine::Handle<Engine::Text> cameraLabel;

    // Appends the camera (no duplicate check); with setToActive it becomes the active camera.
    void AddCamera(const Engine::Handle<Engine::Camera>& camera, bool setToActive);
    // Makes a registered camera the active one; throws std::invalid_argument "<name> is not
    // part of the cameras list" when it is not registered and alive (nothing changes then).
    // An automatic camera chosen by hand (`manual`) is stepped over to the next camera;
    // otherwise `updateLabel` shows the camera's name on the label.
    void SetCamera(const Engine::Handle<Engine::Camera>& camera, bool updateLabel, bool manual);
    // The same for the camera found by name, one of those that match at random with
    // `shuffle`; throws "<name> is not part of the cameras list" when none matches.
    void SetCamera(const std::string& name, bool updateLabel, bool manual, bool shuffle);
    // The registered cameras that still exist, in registration order.
    std::vector<Engine::Handle<Engine::Camera>> Cameras() const;
    // The first live camera whose object or root object name matches; with `randomize` the
    // list is shuffled first from the game's random source; none when none matches.
    Engine::Handle<Engine::Camera> FindCamera(const std::string& name,
                                              bool randomize = false) const;
    // camName, without spaces and letter case, contains name without spaces and letter case.
    static bool CamNameMatches(const std::string& camName, const std::string& name);
    static bool IsAutomatic(const std::string& camName);
    // Makes the first camera matching the name active; a name no camera matches changes
    // nothing (logged), so a rider finishing in a scene without that camera is still
    // classified.
    void SetCamera(const std::string& name);
    // The active camera is the orbit rig's, whose object is named exactly "Camera".
    bool OnPlayerCamera() const;

    // Picks live camera `index` by hand (true). Offline with TVMode off, position 0 is TV
    // mode on the helicopter instead (false); with TVMode on, picking ends TV mode.
    bool SetCameraManual(std::size_t index);
    // The next position of the manual cycle, wrapping past the last live camera.
    void NextCamera();
    // NextCamera and note the time; nothing while the podium ceremony runs.
    void CycleCamera();
    // Shows `nameOverride`, or the active camera's name ("Player" for the orbit rig's), for
    // LabelSeconds.
    void UpdateCameraLabel(const std::string& nameOverride);

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    Engine::Routine ShowCameraName(std::string name);
    Engine::Text* Label();

    std::vector<Engine::Handle<Engine::Camera>> _cameras;
    Engine::RoutineHandle labelRoutine;
    // Automatic cameras stepped over in a row; a list of only automatic cameras ends the
    // stepping after one lap instead of recursing for ever.
    std::size_t autoSkips = 0;
    static inline Engine::Handle<CameraManager> instance;
};
