#pragma once

#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// During the neutral roll-out of a road ride: how far the followed rider still is from the
// start line. Hidden while the roll-out card (the splash) shows.
class UIRolloutBoxMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRolloutBoxMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRolloutBoxMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRolloutBoxMenu& screen);

    static constexpr const char* DistancePath = "Distance";
    // The splash when the layout names none: the menu of the roll-out card.
    static constexpr const char* SplashMenu = "Rollout";

    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Engine::Text> distanceLabel;
    Engine::Handle<Engine::CanvasGroup> rolloutSplashMenu;

protected:
    void Start() override;
    void Update() override;

private:
    void LookUp();
    float SplashAlpha();
};
