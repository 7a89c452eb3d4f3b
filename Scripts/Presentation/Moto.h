#pragma once

#include "Scripts/Presentation/ConvoyVehicle.h"
#include "engine/Engine.h"

namespace Engine {
class Camera;
}

// STAND-IN for a camera motorbike of the convoy: the fields the world sets when it places the
// motorbike and its camera, and no riding yet, so that the session can list it and templates
// can name it.
class Moto : public ConvoyVehicle {
    TAVRIN_COMPONENT(Moto, ConvoyVehicle)
public:
    static void Reflect(Engine::TypeBuilder<Moto>& t);

    int MotoNumber = 0;
    int tagBunch = 0;  // index of the bunch to follow
    float motoSeparation = 8.0f;
    float tagDistanceBase = 10.0f;
    Engine::Handle<Engine::Camera> motoCamera;  // a child of the motorbike (template data)
    bool frontMoto = false;
    float tvChance = 0.0f;  // chance of being picked by the television director

protected:
    // The motorbike rides beside its follower's line.
    Engine::Vector3 PlacementOffset() const override { return roadOffset; }
};
