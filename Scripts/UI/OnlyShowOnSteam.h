#pragma once

#include "engine/Engine.h"

// Deactivates its object when it wakes unless this is the edition built for the Steam store.
class OnlyShowOnSteam : public Engine::Component {
    TAVRIN_COMPONENT(OnlyShowOnSteam, Engine::Component)
public:
    // The data store carries no edition flag yet; this build is not the Steam edition.
    static bool IsSteam() { return false; }

protected:
    void Awake() override;
};
