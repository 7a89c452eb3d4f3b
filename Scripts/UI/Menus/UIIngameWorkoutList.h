#pragma once

#include "engine/Engine.h"

// STAND-IN for the in-race workout list: the compliance of the ride so far and whether the
// list shows. The workout progress screen replaces it.
class UIIngameWorkoutList : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameWorkoutList, Engine::Component)
public:
    static UIIngameWorkoutList* Instance() { return instance.Get(); }

    // How closely the rider kept to the workout, 0..1.
    float ComplianceDelta = 0;
    bool Showing() const { return showing; }
    void ShowWorkoutList(bool show) { showing = show; }

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<UIIngameWorkoutList> instance;
    bool showing = true;
};
