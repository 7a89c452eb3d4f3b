#pragma once

#include "Scripts/World/MiniClassificationType.h"
#include "engine/Engine.h"

// STAND-IN for the small points panel of the in-race screen: which line it shows, how far
// away that line is, and which list last changed. The points panel replaces it.
class UIMiniClassificationMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIMiniClassificationMenu, Engine::Component)
public:
    static UIMiniClassificationMenu* Instance() { return instance.Get(); }

    Kelm::MiniClassificationType type = Kelm::MiniClassificationType::None;
    float DistanceToPoint = 0;
    Kelm::MiniClassificationType lastClassified = Kelm::MiniClassificationType::None;

    // A rider was added to that line's list.
    void Classify(Kelm::MiniClassificationType changed) { lastClassified = changed; }
    // The panel now shows the line of `type`.
    void UpdateType() {}

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<UIMiniClassificationMenu> instance;
};
