#pragma once

#include "engine/Engine.h"

// A turning decoration: direction * speed degrees a second about its axes.
class Rotator : public Engine::Component {
    TAVRIN_COMPONENT(Rotator, Engine::Component)
public:
    enum class Space { World = 0, Self = 1 };

    static void Reflect(Engine::TypeBuilder<Rotator>& t);

    Engine::Vector3 direction;
    bool randomizeDirOnStart = true;
    float speed = 10.0f;
    Space space = Space::Self;

protected:
    void Start() override;
    void Update() override;
};
