/*
 * Runs the controls of the in-race screen in two directions. Taps are passed to the world, the
 * camera manager or another menu, and Update reads the resulting state each frame and sets
 * buttons, icons and labels from it, so a tap handler need not touch the icons itself.
 * Fast-forward goes through the shared forward object: the tap methods feed it, and
 * UpdateFastForward turns its answer into the clock's time scale. LookUp has to fill the handles
 * before any of this works, and its flag makes it run once.
 */
#include "Scripts/UI/Ingame/UIIngameMenu.h"

#include "Scripts/Core/GameSetting.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UICommandsMenu.h"
#include "Scripts/UI/Ingame/UIIngameSlider.h"
#include "Scripts/UI/Menus/UIClassificationMenu.h"
#include "Scripts/UI/UIDraggableRect.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionType.h"
#include "Scripts/World/World.h"
#include "Scripts/World/WorldOnlineLink.h"

TAVRIN_REGISTER_COMPONENT(UIIngameMenu);
TAVRIN_SCREEN_CONTRACT(UIIngameMenu);

namespace {
// Subscribes while the program's statics are initialised, so the static NametagsShow follows the
// setting even when no menu exists. The bool only gives the initialiser something to set.
[[maybe_unused]] const bool nametagsFollowSettings = [] {
    GameSetting::Subscribe("show_nametags", [](const SettingValue& v, GameSetting::Source) {
        UIIngameMenu::NametagsShow = SettingAs<bool>(v);
    });
    return true;
}();

// A missing path gives an empty handle instead of an error; the users of these handles test them
// before use.
template <typename T>
Engine::Handle<T> Part(Engine::GameObject& root, const char* path) {
    Engine::Transform* found = root.transform.Find(path);
    return found ? found->gameObject->GetComponent<T>() : Engine::Handle<T>();
}

void Toggle(const Engine::Handle<Engine::CanvasGroup>& group, bool visible) {
    if (Engine::CanvasGroup* g = group.Get())
        GameUI::ToggleCanvasGroup(*g, visible, 0);
}
}  // namespace

// The strings are the names by which messages reach these methods. A sender knows only the string,
// so renaming one cuts off whoever still uses the old name.
void UIIngameMenu::Reflect(Engine::TypeBuilder<UIIngameMenu>& t) {
    t.Field("mainCamera", &UIIngameMenu::mainCamera)
        .Message("PauseTap", &UIIngameMenu::PauseTap)
        .Message("ResumeTap", &UIIngameMenu::ResumeTap)
        .Message("TogglePauseStateTap", &UIIngameMenu::TogglePauseStateTap)
        .Message("ForwardTap", &UIIngameMenu::ForwardTap)
        .Message("StartForwardTap", &UIIngameMenu::StartForwardTap)
        .Message("StopForwardTap", &UIIngameMenu::StopForwardTap)
        .Message("ReturnToMeCameraTap", &UIIngameMenu::ReturnToMeCameraTap)
        .Message("ReturnToStartRampCam", &UIIngameMenu::ReturnToStartRampCam)
        .Message("ShowCommandsMenu", &UIIngameMenu::ShowCommandsMenu)
        .Message("ShowSkipperMenu", &UIIngameMenu::ShowSkipperMenu)
        .Message("ReverseRouteTap", &UIIngameMenu::ReverseRouteTap)
        .Message("PromptChatTap", &UIIngameMenu::PromptChatTap)
        .Message("ShowMenuTap", &UIIngameMenu::ShowMenuTap)
        .Message("ShowClassificationTap", &UIIngameMenu::ShowClassificationTap)
        .Message("IssueCommand", &UIIngameMenu::IssueCommand)
        .Message("OnShowMenuIngame", &UIIngameMenu::OnShowMenuIngame);
}

// Some paths appear in more than one list because several components of the same object are used.
// The pause icon, for one, needs its CanvasGroup to be dimmed and its Image to be switched on and
// off.
std::vector<ScreenPath> UIIngameMenu::RequiredPaths(const UIIngameMenu&) {
    std::vector<ScreenPath> paths;
    for (const char* group :
         {ClassificationButtonPath, BackToRiderPath, BackToRampPath, RacePath, ForwardIconPath,
          PauseIconPath, SkipPath, ReversePath, ReverseOnlinePath, OfflinePath})
        paths.push_back(Requires<Engine::CanvasGroup>(group));
    for (const char* button : {ClassificationButtonPath, BackToRiderPath, BackToRampPath, PausePath,
                               ForwardPath, SkipPath, ReversePath, ReverseOnlinePath})
        paths.push_back(Requires<Engine::Button>(button));
    paths.push_back(Requires<Engine::Text>(RaceTitlePath));
    paths.push_back(Requires<Engine::Image>(PlayIconPath));
    paths.push_back(Requires<Engine::Image>(PauseIconPath));
    paths.push_back(Requires<UIIngameSlider>("Commands/SlidingPanel"));
    return paths;
}

void UIIngameMenu::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

void UIIngameMenu::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
}

void UIIngameMenu::Start() {
    LookUp();
}

void UIIngameMenu::LookUp() {
    // Update calls this every frame; without the flag each frame would add another pair of press
    // and release listeners.
    if (lookedUp)
        return;
    lookedUp = true;
    if (World* w = World::Instance())
        world = w->SelfAs<World>();
    if (GameUI* g = GameUI::Instance())
        ui = g->SelfAs<GameUI>();
    if (CameraManager* c = CameraManager::Instance())
        cameraManager = c->SelfAs<CameraManager>();
    Engine::GameObject& root = *gameObject;
    classificationButtonCg = Part<Engine::CanvasGroup>(root, ClassificationButtonPath);
    backToRiderButtonCg = Part<Engine::CanvasGroup>(root, BackToRiderPath);
    backToStartRampButtonCg = Part<Engine::CanvasGroup>(root, BackToRampPath);
    raceCg = Part<Engine::CanvasGroup>(root, RacePath);
    raceTitle = Part<Engine::Text>(root, RaceTitlePath);
    playImage = Part<Engine::Image>(root, PlayIconPath);
    pauseImage = Part<Engine::Image>(root, PauseIconPath);
    fwdImageCg = Part<Engine::CanvasGroup>(root, ForwardIconPath);
    pauseImageCg = Part<Engine::CanvasGroup>(root, PauseIconPath);
    pauseButton = Part<Engine::Button>(root, PausePath);
    forwardButton = Part<Engine::Button>(root, ForwardPath);
    skipperButtonCg = Part<Engine::CanvasGroup>(root, SkipPath);
    reverseButtonCg = Part<Engine::CanvasGroup>(root, ReversePath);
    reverseButtonOnlineCg = Part<Engine::CanvasGroup>(root, ReverseOnlinePath);
    offlineCg = Part<Engine::CanvasGroup>(root, OfflinePath);
    // The forward button forwards while it is held, so it answers its press and release.
    if (Engine::Button* button = forwardButton.Get()) {
        // The listeners hold a handle, so a press or release that comes after the menu is
        // destroyed is ignored.
        Engine::Handle<UIIngameMenu> self = SelfAs<UIIngameMenu>();
        button->onPress.AddListener([self] {
            if (UIIngameMenu* menu = self.Get())
                menu->StartForwardTap();
        });
        button->onRelease.AddListener([self] {
            if (UIIngameMenu* menu = self.Get())
                menu->StopForwardTap();
        });
    }
}

void UIIngameMenu::Click() {
    if (GameUI* g = ui.Get())
        g->Click();
}

void UIIngameMenu::PauseTap() {
    Click();
    if (World* w = world.Get())
        w->Pause();
    // Pausing also calls off a forward that was tapped or is being held.
    forward.Cancel();
}

void UIIngameMenu::ResumeTap() {
    Click();
    if (World* w = world.Get())
        w->Unpause();
}

// Either sign is enough: the world's own flag or a clock at rest. With the clock at 0 and Paused
// false, the play glyph shows and a tap on it resumes.
bool UIIngameMenu::ShowsPaused() const {
    const World* w = world.Get();
    return (w != nullptr && w->Paused) || Engine::Time::TimeScale() <= 0.0f;
}

void UIIngameMenu::TogglePauseStateTap() {
    // The tap does what the glyph shows.
    if (ShowsPaused())
        ResumeTap();
    else
        PauseTap();
}

void UIIngameMenu::ForwardTap() {
    Click();
    // Timed on the unscaled clock, because forwarding changes the time scale and would distort its
    // own timing otherwise.
    forward.Tap(Engine::Time::UnscaledTime());
}

void UIIngameMenu::StartForwardTap() {
    Click();
    forward.Press(Engine::Time::UnscaledTime());
}

// Silent, as the press has already made the click.
void UIIngameMenu::StopForwardTap() {
    forward.Release();
}

void UIIngameMenu::ReturnToMeCameraTap() {
    Click();
    CameraManager* cameras = cameraManager.Get();
    if (cameras == nullptr)
        return;
    cameras->TVMode = false;
    cameras->SetCamera(mainCamera, false, false);
    World* w = world.Get();
    Kelm::Session* session = w ? w->session.get() : nullptr;
    // In an online session the view goes back to the player's own rider. Offline, a player in the
    // team car keeps the rider being watched, which matches what UpdateBackButtons counts as being
    // at the rider.
    if (session != nullptr && (session->online || !session->PlayingAsTeamCar()))
        session->SetActivePlayer(session->myPlayer);
}

void UIIngameMenu::ReturnToStartRampCam() {
    Click();
    CameraManager* cameras = cameraManager.Get();
    World* w = world.Get();
    // The ramp camera belongs to the session, so without one there is nowhere to go. The active
    // rider is left as it is.
    if (cameras == nullptr || w == nullptr || !w->session)
        return;
    cameras->TVMode = false;
    cameras->SetCamera(w->session->startLineCamera, false, false);
}

// This and the next three handlers only pass the tap to the world and make no click of their own.
void UIIngameMenu::ShowCommandsMenu() {
    if (World* w = world.Get())
        w->ShowCommandsMenu();
}

void UIIngameMenu::ShowSkipperMenu() {
    if (World* w = world.Get())
        w->ShowSkipperMenu();
}

void UIIngameMenu::ReverseRouteTap() {
    if (World* w = world.Get())
        w->ReverseRouteTap();
}

void UIIngameMenu::PromptChatTap() {
    if (World* w = world.Get())
        w->PromptChatTap();
}

void UIIngameMenu::ShowMenuTap(std::string menu) {
    if (GameUI* g = ui.Get())
        g->ShowMenuTap(menu);
}

// Goes to the classification screen's own tap handler instead of opening the menu by name; if the
// menu or its component is missing, nothing happens.
void UIIngameMenu::ShowClassificationTap() {
    GameUI* g = ui.Get();
    Engine::GameObject* menu = g != nullptr ? g->GetMenu(UIClassificationMenu::MenuName) : nullptr;
    if (auto* screen = menu != nullptr ? menu->GetComponent<UIClassificationMenu>().Get() : nullptr)
        screen->ShowClassificationTap();
}

void UIIngameMenu::IssueCommand(std::string command) {
    // The commands menu need not be open for this, but its instance has to exist.
    if (UICommandsMenu* commands = UICommandsMenu::Instance())
        commands->IssueCommand(std::move(command));
}

// Alpha alone would leave an unseen button that still takes taps, so all three values are cleared.
// The classification button stays hidden until ShowClassificationButton, whereas the rider button
// is decided again by the next UpdateBackButtons.
void UIIngameMenu::HideControlButtons() {
    for (const auto& group : {classificationButtonCg, backToRiderButtonCg}) {
        if (Engine::CanvasGroup* g = group.Get()) {
            g->alpha = 0;
            g->interactable = false;
            g->blocksRaycasts = false;
        }
    }
}

void UIIngameMenu::ShowClassificationButton() {
    if (Engine::CanvasGroup* g = classificationButtonCg.Get()) {
        g->alpha = 1;
        g->interactable = true;
        g->blocksRaycasts = true;
    }
}

// Reads the stored value on opening; changes made later arrive through the subscription above.
void UIIngameMenu::OnShowMenuIngame() {
    if (const Vendor* store = Vendor::Instance())
        NametagsShow = store->GetSetting<bool>("show_nametags");
}

// Searches again on each frame until the rig turns up, since it may appear later than this menu.
void UIIngameMenu::FindCameraRig() {
    if (cameraController)
        return;
    Engine::Handle<Engine::GameObject> rig = gameObject->Owner().Find("Main Camera");
    if (!rig)
        return;
    cameraController = rig;
    if (Engine::Transform* child = rig->transform.Find("Camera"))
        mainCamera = child->gameObject->GetComponent<Engine::Camera>();
    // The child camera comes first; the rig's own camera is used only where there is no such child
    // or it carries none.
    if (!mainCamera)
        mainCamera = rig->GetComponent<Engine::Camera>();
}

void UIIngameMenu::Update() {
    // Both lookups come before the updates below, which rely on their handles.
    LookUp();
    FindCameraRig();
    World* w = world.Get();
    const Kelm::Session* session = w ? w->session.get() : nullptr;
    // The race panel fades as the top drawer is pulled down.
    if (session != nullptr && session->type == Kelm::SessionType::Racing) {
        // Only a race drives this alpha; in other sessions the panel keeps the value it had.
        if (Engine::CanvasGroup* race = raceCg.Get()) {
            if (const UIDraggableRect* drawer = UIIngameSlider::Instance())
                race->alpha = drawer->yDelta();
        }
    }
    if (Engine::Text* title = raceTitle.Get())
        title->SetText(session ? session->Name() : std::string());
    UpdateBackButtons();
    UpdatePlayButtons();
    if (session != nullptr) {
        // Training offers reversing and other sessions the skipper menu, so the two never show
        // together. Without a session the buttons stay as they were.
        const bool training = session->type == Kelm::SessionType::Training;
        Toggle(skipperButtonCg, !training);
        Toggle(reverseButtonCg, training);
        Toggle(reverseButtonOnlineCg, training);
    }
    UpdateFastForward();
    // A missing world or link counts as not connected. The mark still needs an online session, so
    // an offline ride never shows it.
    const bool connected = w && w->onlineLink && w->onlineLink->GameConnected();
    Toggle(offlineCg, session != nullptr && session->online && !connected);
}

void UIIngameMenu::UpdateBackButtons() {
    const CameraManager* cameras = cameraManager.Get();
    World* w = world.Get();
    const Kelm::Session* session = w ? w->session.get() : nullptr;
    // With any of these missing, both buttons keep their last state.
    if (!cameraController || cameras == nullptr || session == nullptr)
        return;
    const Engine::Handle<Player> watched = session->ActivePlayer();
    const bool onRig = mainCamera && cameras->activeCamera == mainCamera;
    const bool watchingOwn = watched && watched == session->myPlayer;
    // On the rig camera, online play counts only the player's own rider as being there, while
    // offline in the team car any rider will do. Watching a teammate from the team car therefore
    // hides the button offline and shows it online.
    const bool atRider =
        onRig && (session->online ? watchingOwn : session->PlayingAsTeamCar() || watchingOwn);
    Toggle(backToRiderButtonCg, !atRider && watched);
    // The ramp button is for time trials, outside online free rides, and goes once the ramp camera
    // is active. Its condition on the rider is the exact opposite of the one for the rider button,
    // so at most one of the two is shown.
    const bool rampShown =
        !session->onlineFreeRide && cameras->activeCamera != session->startLineCamera &&
        (!watched || atRider) && session->discipline == Kelm::Discipline::TimeTrial;
    Toggle(backToStartRampButtonCg, rampShown);
}

void UIIngameMenu::UpdatePlayButtons() {
    World* w = world.Get();
    const Kelm::Session* session = w ? w->session.get() : nullptr;
    // Paused by the button, by a screen that stops the race (the team commands) or by a
    // stopped clock: one glyph only. Each icon is switched as a whole, its glyph with its
    // square.
    const bool paused = ShowsPaused();
    if (Engine::Image* play = playImage.Get())
        play->gameObject->SetActive(paused);
    if (Engine::Image* pause = pauseImage.Get())
        pause->gameObject->SetActive(!paused);
    // An online ride can be neither paused nor forwarded from here, so both buttons are disabled
    // and their icons dimmed. With no session they stay enabled.
    const bool interactable = session == nullptr || !session->online;
    for (Engine::Button* button : {pauseButton.Get(), forwardButton.Get()}) {
        if (button != nullptr)
            button->interactable = interactable;
    }
    for (Engine::CanvasGroup* icon : {fwdImageCg.Get(), pauseImageCg.Get()}) {
        if (icon != nullptr)
            icon->alpha = interactable ? 1.0f : 0.5f;
    }
}

void UIIngameMenu::UpdateFastForward() {
    const World* w = world.Get();
    const bool paused = w != nullptr && w->Paused;
    // An empty answer leaves the clock alone, so a time scale set elsewhere is not overwritten
    // every frame. The current scale and the pause state are passed in for that decision.
    if (std::optional<float> scale =
            forward.Step(Engine::Time::UnscaledTime(), Engine::Time::TimeScale(), paused))
        Engine::Time::SetTimeScale(*scale);
}
