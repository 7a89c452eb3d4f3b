#pragma once

#include <string>

#include "engine/Engine.h"

// Fits a bike with the wheel set of the rider's kit: one wheel template (children "Front" and
// "Back") copied twice, the front copy hung into the fork and the rear one into the dropout.
class BikeWheels : public Engine::Component {
    TAVRIN_COMPONENT(BikeWheels, Engine::Component)
public:
    static constexpr const char* FrontMount = "ForksContainer/Forks/FrontWheel";
    static constexpr const char* BackMount = "BackWheel";

    static void Reflect(Engine::TypeBuilder<BikeWheels>& t);

    std::string wheelSet;
    Engine::Handle<Engine::GameObject> ins_FrontWheel, ins_BackWheel;
    std::string lastWheelSet;

    // Fits the named wheel set at once, even when it is the one already fitted.
    void SetWheelSet(const std::string& name);

protected:
    void Update() override;

private:
    void Refit();
    Engine::Handle<Engine::GameObject> Fit(const char* mount, const char* keep, const char* drop);
};
