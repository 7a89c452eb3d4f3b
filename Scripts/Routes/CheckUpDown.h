#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/Physics/RaycastHit.h"
#include "engine/Render/Renderer.h"

// Puts a road-side object on the ground: a ray straight down (or, with nothing below, up)
// moves it to the surface, optionally turned to the ground's slope. An object whose ground
// belongs to another object tagged destroyIfCollidesWithTag destroys itself.
class CheckUpDown : public Engine::Component {
    TAVRIN_COMPONENT(CheckUpDown, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<CheckUpDown>& t);

    bool autoCheck = true;
    float routineCheck = 0.0f;  // seconds between checks; 0 checks once
    double lastRoutineCheck = 0.0;
    bool matchNormal = false;
    bool advancedMatchNormalLR = false;
    float lrMult = 1.0f;
    Engine::Vector3 rayOffset;
    Engine::Vector3 offsetLocal;
    int layerMask = -1;
    std::string destroyIfCollidesWithTag;
    Engine::Handle<Engine::Renderer> renderer;

    // False when neither ray hit (the object stays where it is).
    bool Check();

protected:
    void Start() override;
    void Update() override;

private:
    // Destroys this object when the hit object triggers the tag rule; true then.
    bool CheckIfCollidesWith(const Engine::RaycastHit& hit);
};
