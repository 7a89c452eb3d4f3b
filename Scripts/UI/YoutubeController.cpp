#include "Scripts/UI/YoutubeController.h"

#include <cstdlib>
#include <cstring>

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
    runtime.Quality().lodBias = FilmingLodBias;
    if (UIStart::Instance() != nullptr) {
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
    // The first hot-key of the frame in this order wins. The camera keys (H, M, P, C, T) and
    // the attack (Space) take their turn but wait for the race cameras and the rider AI.
    static constexpr KeyCode Order[] = {KeyCode::H,      KeyCode::M,    KeyCode::P,
                                        KeyCode::C,      KeyCode::T,    KeyCode::Space,
                                        KeyCode::Equals, KeyCode::Minus};
    KeyCode pressed = KeyCode::None;
    for (KeyCode key : Order) {
        if (input.GetKeyDown(key)) {
            pressed = key;
            break;
        }
    }
    if (pressed != KeyCode::Equals && pressed != KeyCode::Minus)
        return;
    const World* world = World::Instance();
    if (world == nullptr || !world->session)
        return;
    Player* rider = world->session->activePlayer.Get();
    if (rider == nullptr)
        rider = world->session->FrontPlayer().Get();
    if (rider == nullptr)
        return;
    const bool faster = pressed == KeyCode::Equals;
    Engine::Log::Info("{}", faster ? "INCREASE PACE" : "DECREASE PACE");
    rider->gameObject->SendMessage(faster ? "OnCommandIncreasePace5" : "OnCommandDecreasePace5");
}

TAVRIN_REGISTER_COMPONENT(YoutubeController);
