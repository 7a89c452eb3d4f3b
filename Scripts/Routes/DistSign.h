#pragma once

#include "engine/Engine.h"
#include "engine/UI/Text.h"

// A distance board before the finish: writes its distance in metres on both faces, and only
// when the distance changed.
class DistSign : public Engine::Component {
    TAVRIN_COMPONENT(DistSign, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<DistSign>& t);

    Engine::Handle<Engine::Text> labelFront;  // child "Label"
    Engine::Handle<Engine::Text> labelRear;   // child "LabelRear"
    int distance = 100;                       // metres
    int lastDist = 0;                         // the value last written

protected:
    void Start() override;
    void Update() override;

private:
    bool written = false;
};
