#pragma once

#include "Scripts/UI/Menus/RidersMenuFilter.h"
#include "engine/Engine.h"

// STAND-IN for the in-race riders list: the singleton and its filter, which the session
// switches when the watched rider is not of the career team. The riders list replaces it.
class UIIngameRidersMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameRidersMenu, Engine::Component)
public:
    static UIIngameRidersMenu* Instance() { return instance.Get(); }

    RidersMenuFilter Filter() const { return filter; }
    void SetFilter(RidersMenuFilter value) { filter = value; }

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<UIIngameRidersMenu> instance;
    RidersMenuFilter filter = RidersMenuFilter::Team;
};
