/*
 * Turns filming keys into camera and rider commands and holds the detail settings at their filming
 * values. Start decides once whether the component is active; when it is not, Update returns
 * before touching anything. Otherwise each frame writes the settings again and then handles at
 * most one key, which goes either to the camera manager or to the followed rider.
 */
#include "Scripts/UI/YoutubeController.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Core/HandleCodec.h"
#include "engine/Input/InputSystem.h"

using Engine::KeyCode;

void YoutubeController::Reflect(Engine::TypeBuilder<YoutubeController>& t) {
    t.Field("cameraLabel", &YoutubeController::cameraLabel)
        .Field("fitnessSlider", &YoutubeController::fitnessSlider)
        .Field("terrainRegularOverride", &YoutubeController::terrainRegularOverride)
        .Field("terrainImposterOverride", &YoutubeController::terrainImposterOverride);
}

// Only the exact text "1" counts: an unset variable, "true" or "01" all give false.
bool YoutubeController::DebugToolsAllowed() {
    const char* flag = std::getenv("TAVRIN_DEBUG_TOOLS");
    return flag != nullptr && std::strcmp(flag, "1") == 0;
}

void YoutubeController::Start() {
    active = DebugToolsAllowed();
    if (!active)
        return;
    Engine::Log::Info("YOUTUBE CONTROLLER IS ENABLED!");
    if (Engine::GameObject* label = cameraLabel.Get())
        label->SetActive(false);
}

void YoutubeController::Update() {
    if (!active)
        return;
    Engine::Runtime& runtime = Engine::Runtime::Current();
    // Written every frame, so a value set elsewhere lasts only until the next Update.
    runtime.Quality().lodBias = FilmingLodBias;
    if (UIStart::Instance() != nullptr) {
        // The search by name runs only while the handle is empty, so it repeats each frame until
        // the slider turns up and again if that slider goes away.
        if (!fitnessSlider) {
            if (auto object = runtime.Find("SliderFitness"))
                fitnessSlider = object->GetComponent<Engine::Slider>();
        }
        if (Engine::Slider* slider = fitnessSlider.Get())
            slider->interactable = true;
    }
    if (auto* streaming = Kelm::Terrain::TerrainStreaming::Instance()) {
        streaming->regularLoadingRange = terrainRegularOverride;
        streaming->imposterLoadingRange = terrainImposterOverride;
    }
    HandleKeys();
}

void YoutubeController::HandleKeys() {
    const Engine::InputSystem& input = Engine::Runtime::Current().Input();
    // The first hot-key of the frame in this order wins.
    static constexpr KeyCode Order[] = {KeyCode::H,      KeyCode::M,    KeyCode::P,
                                        KeyCode::C,      KeyCode::T,    KeyCode::Space,
                                        KeyCode::Equals, KeyCode::Minus};
    // If M and Space go down in the same frame, M is found first and Space is dropped, not kept
    // for the next frame.
    const auto pressed = std::find_if(std::begin(Order), std::end(Order),
                                      [&](KeyCode key) { return input.GetKeyDown(key); });
    if (pressed == std::end(Order))
        return;
    switch (*pressed) {
        case KeyCode::H:
            ShowCamera("helicopter", false);
            return;
        case KeyCode::M:
            ShowCamera("moto", true);
            return;
        case KeyCode::P:
            ShowCamera("main", false);
            return;
        case KeyCode::C:
            if (CameraManager* cameras = CameraManager::Instance()) {
                cameras->TVMode = false;
                cameras->CycleCamera();
            }
            return;
        case KeyCode::T:
            if (CameraManager* cameras = CameraManager::Instance()) {
                cameras->TVMode = true;
                Engine::Log::Info("TV MODE ENABLED!");
            }
            return;
        // Space, Equals and Minus end up here, as the other keys in Order have their own case.
        default:
            RiderKey(*pressed);
    }
}

// TVMode is cleared only if SetCamera reports success, so asking for a camera that cannot be set
// leaves the director in charge.
void YoutubeController::ShowCamera(const std::string& name, bool shuffle) {
    CameraManager* cameras = CameraManager::Instance();
    if (cameras == nullptr)
        return;
    // The label stays hidden while filming, so it is not refreshed.
    if (cameras->SetCamera(name, false, true, shuffle))
        cameras->TVMode = false;
}

void YoutubeController::RiderKey(KeyCode key) {
    const World* world = World::Instance();
    if (world == nullptr || !world->session)
        return;
    // The watched rider comes first; the front rider stands in when nobody is watched.
    Player* rider = world->session->activePlayer.Get();
    if (rider == nullptr)
        rider = world->session->FrontPlayer().Get();
    if (rider == nullptr)
        return;
    if (key == KeyCode::Space) {
        RiderAI* ai = rider->riderAI.Get();
        if (ai == nullptr)
            return;
        Engine::Log::Info("ATTACK PACE");
        ai->AttackTripSwitch = true;
        return;
    }
    // Space has returned above, so any key other than Equals is Minus here.
    const bool faster = key == KeyCode::Equals;
    Engine::Log::Info("{}", faster ? "INCREASE PACE" : "DECREASE PACE");
    // The command is sent by method name, so renaming the receiving method means changing this
    // text too.
    rider->gameObject->SendMessage(faster ? "OnCommandIncreasePace5" : "OnCommandDecreasePace5");
}

TAVRIN_REGISTER_COMPONENT(YoutubeController);
