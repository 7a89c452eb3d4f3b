#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Core/RandomSource.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"

namespace Engine {
class AudioListener;
class PostProcessVolume;
class Text;
}  // namespace Engine

class Moto;
class Player;

// The camera registry of a ride: cameras are registered in a list and found by a loose match
// on their object's or root object's name; one of them is active. The master camera, the one
// that renders, copies the active camera's lens and pose every frame and every physics step,
// and the audio listener follows it. While TVMode is on in a race the broadcast director cuts
// between the race's cameras on its own; otherwise the player steps through them by hand. A
// camera whose name contains "(AC)" is automatic and never picked by hand.
class CameraManager : public Engine::Component {
    TAVRIN_COMPONENT(CameraManager, Engine::Component)
public:
    static CameraManager* Instance() { return instance.Get(); }
    static Engine::Camera* Active();
    static Engine::Camera* Master();

    static constexpr const char* AutomaticMark = "(AC)";
    static constexpr const char* NotListedSuffix = " is not part of the cameras list";
    static constexpr const char* LabelPath = "Ingame/CameraLabel";  // under the main GameUI
    static constexpr const char* ListenerChild = "AudioListener";
    static constexpr float LabelSeconds = 5.0f;
    static constexpr double CycleTapGuard = 0.5;

    // Director timing, game-clock seconds.
    static constexpr float IntervalMin = -5, IntervalMax = 20;
    static constexpr double IntervalRedraw = 10;
    static constexpr double ShotHoldBase = 15;
    static constexpr double HelicopterEvery = 70;
    static constexpr double StartRampEvery = 60;
    static constexpr double MotoCheckEvery = 1;
    static constexpr float NearFinish = 520;         // world units: the finish cameras take over
    static constexpr float AtFinish = 100;           // world units: the finish line camera
    static constexpr float MotoShotReach = 100;      // world units between motorbike and rider
    static constexpr double FirstResultHold = 5;     // seconds without a cut after the first result
    static constexpr float MotoBonusPerChance = 40;  // extra hold of a motorbike shot per tvChance

    Engine::Handle<Engine::Camera> activeCamera;
    Engine::Handle<Engine::Camera> masterCamera;  // set by MasterCamera when it wakes
    Engine::Handle<Engine::AudioListener> audioListener;
    bool TVMode = false;
    // Run at the end of each late update, once the cameras have moved (the screen widgets).
    std::function<void()> afterCamerasMoved;
    // The render distance the settings write (0..1); applied to the active camera on change.
    static inline float FarClipPlane = 0.8f;
    float lastFarClipPlane = 0;
    // Position of the manual cycle in the live camera list.
    std::size_t cameraIndex = 0;
    double lastCameraCycle = 0;
    // Director state.
    double lastTVCameraSwitch = 0;
    double lastRandomInterval = 0;
    float tvRandomInterval = 0;
    double lastEyeInTheSky = 0;
    double lastMotoCam = 0;
    double tvCamSwitchForceTimer = -1;
    double extraInterval = 0;
    double lastStartRampCam = 0;
    Engine::Handle<Moto> currentMotoTV;
    // The label that shows the camera's name for a few seconds; found under the main GameUI
    // on first use.
    Engine::Handle<Engine::Text> cameraLabel;

    // Appends the camera (no duplicate check); with setToActive it becomes the active camera.
    void AddCamera(const Engine::Handle<Engine::Camera>& camera, bool setToActive);
    // Drops a camera; when it is the active one the manual cycle first steps back.
    void RemoveCamera(const Engine::Handle<Engine::Camera>& camera);
    // Makes a registered camera the active one. A camera that is not registered and alive is
    // skipped with a logged warning and nothing changes (false): a ride without that camera
    // goes on. An automatic camera chosen by hand (`manual`) is stepped over to the next
    // camera; otherwise `updateLabel` shows the camera's name on the label.
    bool SetCamera(const Engine::Handle<Engine::Camera>& camera, bool updateLabel, bool manual);
    // SetCamera on the camera found by name, one of those that match at random with `shuffle`.
    bool SetCamera(const std::string& name, bool updateLabel = false, bool manual = false,
                   bool shuffle = false);
    // The active camera; assigning it repoints the weather to the master camera.
    void SetActiveCamera(const Engine::Handle<Engine::Camera>& camera);
    void KillCamera() { SetActiveCamera({}); }
    // The post-processing volume on the active camera's object, or none; the master camera
    // takes its profile.
    Engine::PostProcessVolume* ActiveCameraPostProcessVolume() const;
    // The registered cameras that still exist, in registration order.
    std::vector<Engine::Handle<Engine::Camera>> Cameras() const;
    // The first live camera whose object or root object name matches; with `randomize` the
    // list is shuffled first; none when none matches.
    Engine::Handle<Engine::Camera> FindCamera(const std::string& name, bool randomize = false);
    // Among the live cameras matching `filter` (all with an empty filter) the one nearest to
    // `position`; the earliest of equally near ones; none without a match.
    Engine::Handle<Engine::Camera> FindNearestCamera(const Engine::Vector3& position,
                                                     const std::string& filter) const;
    // camName, without spaces and letter case, contains name without spaces and letter case.
    static bool CamNameMatches(const std::string& camName, const std::string& name);
    static bool IsAutomatic(const std::string& camName);
    static bool Matches(Engine::Camera& camera, const std::string& name);
    // The active camera is the orbit rig's, whose object is named exactly "Camera".
    bool OnPlayerCamera() const;
    // "" without an active camera, "Moto" for any motorbike camera, else its object's name.
    std::string ActiveCameraSmartName() const;
    // The rider the director's current shot is about, or none.
    Engine::Handle<Player> LookingAtPlayer;

    // Picks live camera `index` by hand (true). Offline with TVMode off, position 0 is TV
    // mode on the helicopter instead (false); with TVMode on, picking ends TV mode.
    bool SetCameraManual(std::size_t index);
    void NextCamera();
    void PrevCamera();
    // NextCamera and note the time; nothing while the podium ceremony runs.
    void CycleCamera();
    // The in-race button: as CycleCamera, at most every half second.
    void CycleCameraTap();
    // The in-race button that starts (offline) or ends TV mode.
    void GoToTVModeTap();
    // Shows `nameOverride`, or the active camera's name ("Player" for the orbit rig's), for
    // LabelSeconds.
    void UpdateCameraLabel(const std::string& nameOverride);
    // The master camera takes the active camera's lens and pose.
    void UpdateMasterCamera();
    // One step of the broadcast director (each frame while TVMode is on in a race).
    void UpdateDirector();

    // A cut of the director: when, to which camera, about which rider, and whether the shot
    // before it could be cut short (near the finish, or a motorbike that fell back).
    struct Cut {
        double time = 0;
        Engine::Handle<Engine::Camera> camera;
        Engine::Handle<Player> subject;
        bool holdWaived = false;
    };
    // Told of every cut the director makes; the broadcast's log.
    std::function<void(const Cut&)> onCut;

    // The director's own random draws, kept apart from the race's so that watching a race
    // never changes how it is ridden.
    Engine::RandomSource random{0xCA3E2AULL};

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    Engine::Routine ShowCameraName(std::string name);
    Engine::Text* Label();
    void Click();

    std::vector<Engine::Handle<Engine::Camera>> _cameras;
    Engine::RoutineHandle labelRoutine;
    // Automatic cameras stepped over in a row; a list of only automatic cameras ends the
    // stepping after one lap instead of recursing for ever.
    std::size_t autoSkips = 0;
    static inline Engine::Handle<CameraManager> instance;
};
