#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/Input/InputEvent.h"
#include "engine/UI/UI.h"

// Filming hot-keys for recording the game: full detail and terrain everywhere, the fitness
// slider kept usable, cameras picked by hand (H helicopter, M a motorbike, P the rider's
// orbit camera, C the next camera) or left to the director (T), and the followed rider
// attacking (Space) or changing pace (= and -). A debug tool: it acts
// only where a scene places it and the environment variable TAVRIN_DEBUG_TOOLS is "1", so no
// downloaded scene can switch it on.
class YoutubeController : public Engine::Component {
    TAVRIN_COMPONENT(YoutubeController, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<YoutubeController>& t);
    static constexpr float FilmingLodBias = 3.0f;

    Engine::Handle<Engine::GameObject> cameraLabel;
    Engine::Handle<Engine::Slider> fitnessSlider;
    float terrainRegularOverride = 9999999.0f;
    float terrainImposterOverride = 9999999.0f;

    // Whether debug tools may act in this process.
    static bool DebugToolsAllowed();

protected:
    void Start() override;
    void Update() override;

private:
    void HandleKeys();
    void ShowCamera(const std::string& name, bool shuffle);
    void RiderKey(Engine::KeyCode key);
    bool active = false;
};
