#pragma once

#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Math/Color.h"
#include "engine/UI/UI.h"

class GameUI;
class UIDraggableRect;

// The in-race top drawer: it tints its tab and its two sub-menus ("Career" and "Online") by
// how far it is pulled down, black at the top and `slidDownColor` fully down. The drawer
// itself is the UIDraggableRect on the same object; the in-race screens read its position
// and send it back after a command or a skip.
class UIIngameSlider : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameSlider, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIIngameSlider>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIIngameSlider& slider);

    // The drawer, and the container of its sub-menus; null without a slider.
    static UIDraggableRect* Instance();
    static GameUI* SliderUI();

    Engine::Handle<Engine::Image> sliderCareerMenu, sliderOnlineMenu;
    Engine::Handle<Engine::Image> tabButton;
    Engine::Color slidDownColor{1.0f, 1.0f, 1.0f, 1.0f};

    // A session has loaded: the drawer back at its reset position with the sub-menu of the
    // ride's kind.
    static void ResetFor(bool online);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<UIIngameSlider> instance;
};
