#pragma once

#include "Scripts/World/PodiumMode.h"
#include "engine/Engine.h"

// STAND-IN for the podium ceremony of the scene object "PodiumOfficial": a registered type with
// the rider template it places on the steps and the standings it shows, and no ceremony yet.
class Podium : public Engine::Component {
    TAVRIN_COMPONENT(Podium, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Podium>& t);

    Engine::TemplateRef PodiumCharacter;  // the rider object placed on each step
    Kelm::PodiumMode mode = Kelm::PodiumMode::Result;

    // Places the first three riders of the standings of `mode`; false without a session.
    bool Setup();
    void StartCameraPan();
};
