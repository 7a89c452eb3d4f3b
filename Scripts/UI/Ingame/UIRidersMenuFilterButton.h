#pragma once

#include "Scripts/World/RidersMenuFilter.h"
#include "engine/Engine.h"
#include "engine/Math/Color.h"
#include "engine/UI/UI.h"

class UIIngameRidersMenu;

// One filter button of the in-race riders list: drawn darker while its filter is the list's,
// and tapping it makes its filter the list's.
class UIRidersMenuFilterButton : public Engine::Component {
    TAVRIN_COMPONENT(UIRidersMenuFilterButton, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRidersMenuFilterButton>& t);

    Engine::Handle<UIIngameRidersMenu> uiIngameRidersMenu;
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::Image> buttonImage;
    Engine::Color originColor;
    RidersMenuFilter filterMode = RidersMenuFilter::Team;
    Engine::Color darkerColor{0.5f, 0.5f, 0.5f, 1.0f};

    void SelectFilterTap();

protected:
    void Start() override;
    void Update() override;

private:
    void FindRidersList();
};
