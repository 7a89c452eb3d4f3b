#pragma once

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Filming hot-keys for recording the game: full detail and terrain everywhere, the fitness
// slider kept usable, and the pace of the followed rider on = and -. A debug tool: it acts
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
    bool active = false;
};
