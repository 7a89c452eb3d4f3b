#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/Ingame/FastForward.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/UI/UI.h"

class CameraManager;
class GameUI;
class World;

// The heads-up screen of every ride (the menu "Ingame"): pause and resume, the fast-forward
// of offline rides, the route skipper and the reverse button, back to the own rider and to the
// start-ramp camera, the classification button, the race panel and the offline icon. It also
// holds the switch the riders' name tags read.
class UIIngameMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIIngameMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIIngameMenu& screen);

    static constexpr const char* MenuName = "Ingame";
    static constexpr const char* ClassificationButtonPath = "ControlButtons/ButtonClassification";
    static constexpr const char* BackToRiderPath = "ControlButtons/BackToRiderButton";
    static constexpr const char* BackToRampPath = "ControlButtons/BackToStartRampButton";
    static constexpr const char* RacePath = "Race";
    static constexpr const char* RaceTitlePath = "Race/Title";
    static constexpr const char* PausePath = "Commands/SlidingPanel/Career/ButtonPauseResume";
    static constexpr const char* PlayIconPath =
        "Commands/SlidingPanel/Career/ButtonPauseResume/IconPlay";
    static constexpr const char* PauseIconPath =
        "Commands/SlidingPanel/Career/ButtonPauseResume/IconPause";
    static constexpr const char* ForwardPath = "Commands/SlidingPanel/Career/ButtonForward";
    static constexpr const char* ForwardIconPath =
        "Commands/SlidingPanel/Career/ButtonForward/IconPlay";
    static constexpr const char* SkipPath = "Commands/SlidingPanel/Career/ButtonSkip";
    static constexpr const char* ReversePath = "Commands/SlidingPanel/Career/ButtonReverse";
    static constexpr const char* ReverseOnlinePath = "Commands/SlidingPanel/Online/ButtonReverse";
    static constexpr const char* OfflinePath = "Offline";

    static UIIngameMenu* Instance() { return instance.Get(); }
    // Whether the name tags of all riders show; the setting "show_nametags" writes it.
    static inline bool NametagsShow = true;

    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<CameraManager> cameraManager;
    Engine::Handle<Engine::GameObject> cameraController;  // the rig "Main Camera"
    Engine::Handle<Engine::Camera> mainCamera;            // the rig's own camera

    Engine::Handle<Engine::CanvasGroup> classificationButtonCg, backToRiderButtonCg,
        backToStartRampButtonCg, raceCg, fwdImageCg, pauseImageCg, skipperButtonCg, reverseButtonCg,
        reverseButtonOnlineCg, offlineCg;
    Engine::Handle<Engine::Text> raceTitle;
    Engine::Handle<Engine::Image> playImage, pauseImage;
    Engine::Handle<Engine::Button> pauseButton, forwardButton;

    FastForward forward;

    void PauseTap();
    void ResumeTap();
    void TogglePauseStateTap();
    void ForwardTap();
    void StartForwardTap();
    void StopForwardTap();
    void ReturnToMeCameraTap();
    void ReturnToStartRampCam();
    // The drawer's buttons that belong to the world and the menu container.
    void ShowCommandsMenu();
    void ShowSkipperMenu();
    void ReverseRouteTap();
    void PromptChatTap();
    void ShowMenuTap(std::string menu);
    // The classification button: the classification screen decides what an online ride shows.
    void ShowClassificationTap();
    // A quick command to the watched rider, by its member name.
    void IssueCommand(std::string command);

    // A session's riders are set up: no classification, no way back to a rider yet.
    void HideControlButtons();
    // A rider finished or an online result arrived.
    void ShowClassificationButton();
    void OnShowMenuIngame();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<UIIngameMenu> instance;
    bool lookedUp = false;

    void LookUp();
    void FindCameraRig();
    void UpdateBackButtons();
    void UpdatePlayButtons();
    // Whether the race stands still, however it was stopped: the pause button shows play.
    bool ShowsPaused() const;
    void UpdateFastForward();
    void Click();
};
