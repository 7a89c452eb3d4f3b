#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/UI/UI.h"

// Interface hit tests at the pointer (GameUI::PointerPosition).
class InputExtensions {
public:
    // Every interface element under the pointer, topmost first.
    static std::vector<Engine::RaycastResult> GetEventSystemRaycastResults();
    static bool IsPointerOverObject(const Engine::GameObject& target);
};
