/*
 * Keeps the list of cameras, decides which one is on air and copies its lens and pose to the
 * master camera. Picks by hand go through SetCameraManual, while in TV mode Update runs a director
 * that chooses shots for a race; both end in SetCamera, which refuses a camera that is not listed.
 * TVMode links the two: a pick by hand ends it, and picking index 0 offline starts it. LateUpdate
 * then places the audio listener and the master, and afterCamerasMoved runs once both are in
 * place.
 */
#include "Scripts/Presentation/CameraManager.h"

#include <algorithm>
#include <limits>

#include "Scripts/Content/Curves.h"
#include "Scripts/Core/GameSetting.h"
#include "Scripts/Presentation/FinishLineCamera.h"
#include "Scripts/Presentation/HelicopterTV.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Audio/AudioListener.h"
#include "engine/Render/PostProcessVolume.h"
#include "engine/Services/AsciiText.h"
#include "engine/UI/Text.h"
#include "engine/Weather/GlobalWeatherController.h"

using Engine::Handle;

namespace {

// Subscribes during static initialisation, so no manager need exist yet. The handler only stores
// the value; LateUpdate notices the change and applies it.
[[maybe_unused]] const bool farClipFollowsSettings = [] {
    GameSetting::Subscribe("far", [](const SettingValue& v, GameSetting::Source) {
        CameraManager::FarClipPlane = SettingAs<float>(v);
    });
    return true;
}();

// Lets names match whatever their spacing and case: "Finish Line" becomes "finishline". Only the
// space character is dropped.
std::string Squashed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out.push_back(c);
    }
    return Engine::AsciiText::ToLower(out);
}

// The world keeps ownership; the pointer is null outside a session and should not be stored.
Kelm::Session* CurrentSession() {
    const World* world = World::Instance();
    return world != nullptr ? world->session.get() : nullptr;
}

bool InOnlineSession() {
    const Kelm::Session* session = CurrentSession();
    return session != nullptr && session->online;
}

bool PodiumRunning() {
    const World* world = World::Instance();
    return world != nullptr && world->PodiumActive;
}

std::string NameOf(const Engine::Camera* camera) {
    return camera != nullptr ? camera->gameObject->name : std::string("null");
}

}  // namespace

Engine::Camera* CameraManager::Active() {
    const CameraManager* manager = Instance();
    return manager != nullptr ? manager->activeCamera.Get() : nullptr;
}

Engine::Camera* CameraManager::Master() {
    const CameraManager* manager = Instance();
    return manager != nullptr ? manager->masterCamera.Get() : nullptr;
}

void CameraManager::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void CameraManager::Start() {
    if (Engine::Transform* child = transform->Find(ListenerChild))
        audioListener = child->gameObject->GetComponent<Engine::AudioListener>();
    if (Engine::Text* label = Label())
        label->SetPlainText("");
}

void CameraManager::AddCamera(const Handle<Engine::Camera>& camera, bool setToActive) {
    Engine::Log::Info("Added camera: {}", NameOf(camera.Get()));
    // Must come before SetCamera, which refuses a camera that is not in the list.
    _cameras.push_back(camera);
    if (setToActive)
        SetCamera(camera, false, false);
}

void CameraManager::RemoveCamera(const Handle<Engine::Camera>& camera) {
    // Steps to the previous camera while this one is still listed, so the stepping works on the
    // old order; the entry is erased afterwards.
    if (camera && camera == activeCamera)
        PrevCamera();
    const auto listed = std::find(_cameras.begin(), _cameras.end(), camera);
    if (listed != _cameras.end())
        _cameras.erase(listed);
}

void CameraManager::SetActiveCamera(const Handle<Engine::Camera>& camera) {
    activeCamera = camera;
    Engine::GlobalWeatherController* weather = Engine::GlobalWeatherController::Instance();
    if (camera) {
        if (weather != nullptr) {
            // Weather follows the master rather than the chosen camera, since the master takes
            // over the pose of whichever camera is on air. Later cuts need no new target.
            if (Engine::Camera* master = masterCamera.Get()) {
                weather->followTarget = master->gameObject->Self();
                weather->cloudCamera = masterCamera;
            }
        }
        Engine::Log::Info("Active camera set to: {}", camera->gameObject->name);
    } else if (weather != nullptr) {
        weather->followTarget = {};
        weather->cloudCamera = {};
    }
}

Engine::PostProcessVolume* CameraManager::ActiveCameraPostProcessVolume() const {
    const Engine::Camera* active = activeCamera.Get();
    return active != nullptr ? active->gameObject->GetComponent<Engine::PostProcessVolume>().Get()
                             : nullptr;
}

bool CameraManager::SetCamera(const Handle<Engine::Camera>& camera, bool updateLabel, bool manual) {
    const std::vector<Handle<Engine::Camera>> live = Cameras();
    const auto listed = std::find(live.begin(), live.end(), camera);
    // Refuses both a destroyed camera and one that was never added; the active camera is left
    // alone and the caller gets false.
    if (!camera || listed == live.end()) {
        Engine::Log::Warning("{}{}; the camera stays", NameOf(camera.Get()), NotListedSuffix);
        return false;
    }
    SetActiveCamera(camera);
    const std::string& name = camera->gameObject->name;
    if (name.empty()) {
        Engine::Log::Error("ActiveCamera Name null");
    } else if (manual && IsAutomatic(name)) {
        // Skipping recurses through NextCamera, SetCameraManual and back into this method, and
        // autoSkips is the depth. With three cameras online, all automatic, the fourth entry finds
        // 3 and stops, where it would otherwise go round for ever.
        if (autoSkips >= live.size()) {
            Engine::Log::Warning("No camera to pick by hand");
            return true;
        }
        // Step on from this camera, wherever the manual cycle stood.
        cameraIndex = static_cast<std::size_t>(listed - live.begin());
        ++autoSkips;
        // Lowers the count on leaving this scope, so it is back at zero once the outermost skip
        // returns.
        struct Unwind {
            std::size_t& count;
            ~Unwind() { --count; }
        } unwind{autoSkips};
        NextCamera();
        Engine::Log::Info("Skip auto camera");
        return true;
    }
    if (updateLabel)
        UpdateCameraLabel("");
    return true;
}

bool CameraManager::SetCamera(const std::string& name, bool updateLabel, bool manual,
                              bool shuffle) {
    // The name may be part of the camera's name or of its root object's; with shuffle, one of
    // several matches is taken at random.
    const Handle<Engine::Camera> found = FindCamera(name, shuffle);
    if (!found) {
        Engine::Log::Warning("{}{}; the camera stays", name, NotListedSuffix);
        return false;
    }
    return SetCamera(found, updateLabel, manual);
}

// Handles of destroyed cameras are left out of the copy but stay in _cameras. The indices used for
// cycling count in this filtered list, so they can shift when a camera is destroyed.
std::vector<Handle<Engine::Camera>> CameraManager::Cameras() const {
    std::vector<Handle<Engine::Camera>> live;
    std::copy_if(_cameras.begin(), _cameras.end(), std::back_inserter(live),
                 [](const Handle<Engine::Camera>& camera) { return camera.Get(); });
    return live;
}

bool CameraManager::Matches(Engine::Camera& camera, const std::string& name) {
    Engine::GameObject& object = *camera.gameObject;
    // The root's name counts too, so a camera under a root called "Helicopter" answers to
    // "helicopter" whatever its own object is called.
    return CamNameMatches(object.name, name) ||
           CamNameMatches(object.transform.Root().gameObject->name, name);
}

Handle<Engine::Camera> CameraManager::FindCamera(const std::string& name, bool randomize) {
    std::vector<Handle<Engine::Camera>> live = Cameras();
    if (randomize) {
        // Shuffles the local copy by swapping each place, from the last down, with a random one at
        // or before it. The cycling order in _cameras is untouched.
        for (std::size_t i = live.size(); i > 1; --i)
            std::swap(live[i - 1], live[static_cast<std::size_t>(random.NextRaw() % i)]);
    }
    for (const Handle<Engine::Camera>& camera : live) {
        if (Matches(*camera, name))
            return camera;
    }
    return {};
}

Handle<Engine::Camera> CameraManager::FindNearestCamera(const Engine::Vector3& position,
                                                        const std::string& filter) const {
    Handle<Engine::Camera> best;
    float bestDistance = 1e10f;
    for (const Handle<Engine::Camera>& camera : Cameras()) {
        if (!filter.empty() && !Matches(*camera, filter))
            continue;
        const float distance = Engine::Vector3::Distance(camera->transform->Position(), position);
        // The strict comparison keeps the earlier camera on a tie. The result is empty if no
        // camera passes the filter.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = camera;
        }
    }
    return best;
}

bool CameraManager::CamNameMatches(const std::string& camName, const std::string& name) {
    // Works one way only: "Finish Line Cam" matches "finishline", but a camera called "Finish"
    // does not.
    return Squashed(camName).find(Squashed(name)) != std::string::npos;
}

bool CameraManager::IsAutomatic(const std::string& camName) {
    // Unlike CamNameMatches, this compares the raw name, so case and spaces count.
    return camName.find(AutomaticMark) != std::string::npos;
}

bool CameraManager::OnPlayerCamera() const {
    const Engine::Camera* active = activeCamera.Get();
    return active != nullptr && active->gameObject->name == "Camera";
}

std::string CameraManager::ActiveCameraSmartName() const {
    const Engine::Camera* active = activeCamera.Get();
    if (active == nullptr)
        return "";
    // Any name containing "Moto", in that case, is reported as plain "Moto".
    if (active->gameObject->name.find("Moto") != std::string::npos)
        return "Moto";
    return active->gameObject->name;
}

// --- Picking by hand ---

bool CameraManager::SetCameraManual(std::size_t index) {
    // In TV mode a pick ends the mode and goes on to the camera at that index, even 0. Otherwise
    // index 0 offline means TV mode itself, so picking 0 twice starts the mode and then shows the
    // first camera.
    if (TVMode) {
        TVMode = false;
    } else if (index == 0 && !InOnlineSession()) {
        // Passed as not manual, so the camera is not skipped even if its name marks it automatic.
        // TV mode starts whether or not a helicopter is found.
        SetCamera("helicopter", false, false, false);
        TVMode = true;
        UpdateCameraLabel("TV Mode");
        // False tells NextCamera and PrevCamera to leave the label alone; they would replace "TV
        // Mode" with the camera's name.
        return false;
    }
    const std::vector<Handle<Engine::Camera>> live = Cameras();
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
    // The comparison also catches an index left too high after cameras went away: index 5 with
    // three cameras goes to 0.
    cameraIndex = cameraIndex + 1 >= count ? 0 : cameraIndex + 1;
    if (SetCameraManual(cameraIndex))
        UpdateCameraLabel("");
}

void CameraManager::PrevCamera() {
    const std::size_t count = Cameras().size();
    if (count == 0) {
        Engine::Log::Warning("No camera to cycle to");
        return;
    }
    // Index 0 wraps to the last camera, and so does one beyond the count: with three cameras, both
    // 0 and 5 give 2.
    cameraIndex = cameraIndex == 0 || cameraIndex > count ? count - 1 : cameraIndex - 1;
    if (SetCameraManual(cameraIndex))
        UpdateCameraLabel("");
}

void CameraManager::CycleCamera() {
    if (PodiumRunning())
        return;
    NextCamera();
    // Stamped here as well, so a tap arriving within CycleTapGuard of this call does not move on a
    // second time.
    lastCameraCycle = Engine::Time::TimeSinceStart();
}

void CameraManager::CycleCameraTap() {
    // Comes before the checks, so the menus get the click even when the camera does not change.
    Click();
    const double now = Engine::Time::TimeSinceStart();
    if (PodiumRunning() || now - lastCameraCycle < CycleTapGuard)
        return;
    NextCamera();
    lastCameraCycle = now;
}

void CameraManager::GoToTVModeTap() {
    Click();
    SetCameraManual(0);
}

void CameraManager::Click() {
    if (MenuScreens* menus = MenuScreens::Main())
        menus->Click();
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
    // The earlier routine has to stop, or its wait would end during the new name's time and blank
    // it early.
    StopRoutine(labelRoutine);
    labelRoutine = StartRoutine(ShowCameraName(std::move(text)));
}

// Takes the name by value because a coroutine outlives its call; a reference could dangle after a
// suspension.
Engine::Routine CameraManager::ShowCameraName(std::string name) {
    if (Engine::Text* label = Label())
        label->SetPlainText(name);
    co_await Engine::WaitForSeconds{LabelSeconds};
    // Looked up again because the label may have gone during the wait.
    if (Engine::Text* label = Label())
        label->SetPlainText("");
}

Engine::Text* CameraManager::Label() {
    // Searched for until it is found, then kept; if the label is destroyed, the handle reads empty
    // and the search starts again. Returns null while there are no menus.
    if (!cameraLabel) {
        if (const MenuScreens* ui = MenuScreens::Main()) {
            if (Engine::Transform* child = ui->transform->Find(LabelPath))
                cameraLabel = child->gameObject->GetComponent<Engine::Text>();
        }
    }
    return cameraLabel.Get();
}

// --- Each frame ---

void CameraManager::Update() {
    UpdateDirector();
}

void CameraManager::LateUpdate() {
    // The cameras and what follows them only show: they are placed for drawn frames.
    if (!Engine::Time::IsDrawnFrame())
        return;
    if (Engine::Camera* active = activeCamera.Get()) {
        if (Engine::AudioListener* listener = audioListener.Get())
            listener->transform->SetPositionAndRotation(active->transform->Position(),
                                                        active->transform->Rotation());
        if (FarClipPlane != lastFarClipPlane) {
            // The curve turns the setting into a fraction of 10000: a result of 0.2 puts the far
            // plane at 2000.
            if (const Kelm::Curves* curves = Kelm::Curves::Instance())
                active->farClipPlane = curves->cameraFarCurve.Evaluate(FarClipPlane) * 10000.0f;
            lastFarClipPlane = FarClipPlane;
        }
    }
    UpdateMasterCamera();
    if (afterCamerasMoved)
        afterCamerasMoved();
}

void CameraManager::FixedUpdate() {
    // The orbit rig is posed in fixed steps, so the master is copied here as well as in
    // LateUpdate.
    if (Engine::Time::IsDrawnFrame())
        UpdateMasterCamera();
}

void CameraManager::UpdateMasterCamera() {
    const Engine::Camera* active = activeCamera.Get();
    Engine::Camera* master = masterCamera.Get();
    // Copying a camera onto itself is pointless, so an active master is left alone. Repeating the
    // copy within a frame does no harm, which lets CameraCollision call this again after moving
    // the rig.
    if (active == nullptr || master == nullptr || active == master)
        return;
    master->fieldOfView = active->fieldOfView;
    master->farClipPlane = active->farClipPlane;
    master->cullingMask = active->cullingMask;
    master->transform->SetPositionAndRotation(active->transform->Position(),
                                              active->transform->Rotation());
}

// --- The broadcast director ---

namespace {

// What the director proposes in one frame: the camera to cut to and the rider it is about. Either
// may be empty, and an empty camera means no cut.
struct Shot {
    Handle<Engine::Camera> camera;
    Handle<Player> subject;
};

bool RolledOut(const Player* player) {
    const RiderAI* ai = player != nullptr ? player->riderAI.Get() : nullptr;
    return ai != nullptr && ai->rolledOut;
}

}  // namespace

// Works in two stages: the first proposes a shot from the state of the race, the second decides
// whether the current shot has been held long enough to cut. The proposal is made anew each frame
// and mostly comes to nothing.
void CameraManager::UpdateDirector() {
    Kelm::Session* session = CurrentSession();
    if (!TVMode || session == nullptr || session->type != Kelm::SessionType::Racing)
        return;
    const double now = Engine::Time::TimeSinceStart();
    // Proposing the camera already on air ends in no cut, so this stands for "stay here".
    const Handle<Engine::Camera> fallback = activeCamera ? activeCamera : FindCamera("helicopter");
    // The random interval is kept for a while instead of being drawn each frame, so the limits it
    // feeds hold still between draws.
    if (now - lastRandomInterval > IntervalRedraw) {
        tvRandomInterval = random.Range(IntervalMin, IntervalMax);
        lastRandomInterval = now;
    }
    const Handle<Player> front = session->FrontPlayer();
    const Player* frontPlayer = front.Get();
    const bool everyoneRolledOut = session->AllRidersRolledOut();
    Shot shot;
    // Everyone has finished once there are results and no group is left on the road; the
    // moment between a route skip and the next grouping has no groups either.
    if (session->Finished() && session->EveryoneFinished()) {
        shot.camera = FindCamera("finishline");
        // Zero waives the hold: the last cut then seems to lie at the start of the clock, so the
        // time since it exceeds the hold once the clock itself has passed that length.
        lastTVCameraSwitch = 0;
    } else if (everyoneRolledOut || session->discipline == Kelm::Discipline::TimeTrial) {
        const bool timeTrial = session->discipline == Kelm::Discipline::TimeTrial;
        // Drawn anew each frame: with an interval of 10 the ramp falls due 6 to 20 seconds beyond
        // StartRampEvery.
        const double rampDue = tvRandomInterval * random.Range(0.6f, 2.0f) + StartRampEvery;
        const RiderController* frontController =
            frontPlayer != nullptr ? frontPlayer->riderController.Get() : nullptr;
        // Without a controller the distance is the largest float, which reads as far from the
        // finish.
        const float toFinish = frontController != nullptr
                                   ? frontController->_distanceFromFinish.load()
                                   : std::numeric_limits<float>::max();
        // Applies only while some time-trial riders have yet to start: the ramp is shown when its
        // turn comes, and also as long as the front rider has not rolled out.
        if (timeTrial && !everyoneRolledOut &&
            (now - lastStartRampCam > rampDue ||
             (frontPlayer != nullptr && !RolledOut(frontPlayer)))) {
            shot.camera = session->startLineCamera;
            lastStartRampCam = now;
        } else if (frontController != nullptr && toFinish < NearFinish) {
            if (toFinish < AtFinish) {
                shot.camera = FindCamera("finishline");
            } else {
                shot.camera = FindNearestCamera(frontPlayer->transform->Position(), "distsign");
                const Engine::Camera* sign = shot.camera.Get();
                const FinishLineCamera* view =
                    sign != nullptr ? sign->gameObject->GetComponent<FinishLineCamera>().Get()
                                    : nullptr;
                // The helicopter steps in when there is no sign camera or its view is reported as
                // not clear. A sign without a FinishLineCamera is used as it is.
                if (sign == nullptr || (view != nullptr && !view->IsClearToTargetRoutine))
                    shot.camera = FindCamera("helicopter");
            }
            shot.subject = front;
            lastTVCameraSwitch = 0;
            // Armed once, while the timer is unset, so later frames do not push it back. If the
            // hold were 5 and it began at 100, no cut would happen up to 105.
            if (session->Finished() && !(tvCamSwitchForceTimer > 0))
                tvCamSwitchForceTimer = now + FirstResultHold;
        } else if (now - lastEyeInTheSky > tvRandomInterval + HelicopterEvery) {
            shot.camera = FindCamera("helicopter");
            // The rider comes from the HelicopterTV on the camera's root object; without one the
            // shot has no subject.
            if (const Engine::Camera* heli = shot.camera.Get()) {
                Engine::GameObject& root = *heli->transform->Root().gameObject;
                if (auto helicopter = root.GetComponent<HelicopterTV>())
                    shot.subject = helicopter->TargetPlayer();
            }
            lastEyeInTheSky = now;
        } else if (now - lastMotoCam > MotoCheckEvery) {
            // Serves as a bar that each motorbike's tvChance must reach: at 0.4, one with 0.3 is
            // passed over and one with 0.7 is taken. The shuffle below keeps list order from
            // favouring the first that qualifies.
            const float r = random.Value();
            std::vector<Handle<Moto>> motos = session->motos;
            for (std::size_t i = motos.size(); i > 1; --i)
                std::swap(motos[i - 1], motos[static_cast<std::size_t>(random.NextRaw() % i)]);
            Handle<Moto> picked;
            for (const Handle<Moto>& moto : motos) {
                if (moto && moto->tvChance >= r) {
                    picked = moto;
                    break;
                }
            }
            shot.camera = fallback;
            if (const Moto* moto = picked.Get()) {
                const Player* rider = moto->TargetPlayer().Get();
                // Both the stored distanceTest and the distance measured now must be within reach,
                // and the rider must have started; otherwise the fallback stays.
                if (rider != nullptr && RolledOut(rider) && moto->distanceTest < MotoShotReach &&
                    Engine::Vector3::Distance(moto->transform->Position(),
                                              rider->transform->Position()) < MotoShotReach &&
                    moto->motoCamera) {
                    shot.camera = moto->motoCamera;
                    shot.subject = moto->TargetPlayer();
                    extraInterval = moto->tvChance * MotoBonusPerChance;
                }
            }
            // When the motorbike picked last time has dropped out of reach, the hold is waived so
            // the picture can leave it early.
            if (const Moto* previous = currentMotoTV.Get();
                previous != nullptr && previous->distanceTest > MotoShotReach)
                lastTVCameraSwitch = 0;
            currentMotoTV = picked;
            lastMotoCam = now;
        } else {
            shot.camera = fallback;
        }
    } else {
        shot.camera = FindCamera("helicopter");
        shot.subject = front;
        // Restarts the helicopter's clock while it is the opening shot, so its next turn is
        // counted from when the riders have all rolled out.
        lastEyeInTheSky = now;
    }

    // A shot already on air (the helicopter the ride opened on) is about its rider from now.
    if (shot.camera && shot.camera == activeCamera && shot.subject)
        LookingAtPlayer = shot.subject;
    const bool held = now - lastTVCameraSwitch <= tvRandomInterval + ShotHoldBase + extraInterval;
    // Despite the name, this blocks cuts: until the timer runs out the picture stays, even where
    // the hold was waived.
    const bool forced = tvCamSwitchForceTimer > 0 && now <= tvCamSwitchForceTimer;
    if (held || forced || !shot.camera || shot.camera == activeCamera)
        return;
    // Passed as not manual, so the director may use cameras that a pick by hand skips. On failure
    // the clocks stay as they were and a later frame can try again.
    if (!SetCamera(shot.camera, false, false))
        return;
    LookingAtPlayer = shot.subject;
    // Read before the next line overwrites the zero that marks a waived hold.
    const bool waived = lastTVCameraSwitch == 0;
    lastTVCameraSwitch = now;
    extraInterval = 0;
    if (onCut)
        onCut({now, shot.camera, shot.subject, waived});
}

TAVRIN_REGISTER_COMPONENT(CameraManager);
