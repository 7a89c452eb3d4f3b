#pragma once

#include "Scripts/World/Player.h"
#include "engine/Engine.h"

// Where a camera looks at a rider: its "Heart" (or "Head") child when the rider model has
// one, else a point at chest height above the rider's position.
namespace RiderFocus {

constexpr float ChestHeight = 1.1f;

inline Engine::Vector3 Point(const Player& player, const char* child = "Heart") {
    if (const Engine::Transform* part = player.gameObject->transform.Find(child))
        return part->Position();
    return player.gameObject->transform.Position() + Engine::Vector3{0.0f, ChestHeight, 0.0f};
}

}  // namespace RiderFocus
