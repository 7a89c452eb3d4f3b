/*
 * Hit-tests the interface at the pointer through the current event system, or directly through the
 * raycaster when there is none.
 */
#include "Scripts/UI/InputExtensions.h"

#include "Scripts/UI/GameUI.h"

std::vector<Engine::RaycastResult> InputExtensions::GetEventSystemRaycastResults() {
    const Engine::Vector2 position = GameUI::PointerPosition();
    if (Engine::EventSystem* events = Engine::EventSystem::Current())
        return events->RaycastAll(position);
    return Engine::UIRaycaster::RaycastAll(Engine::Runtime::Current(), position);
}

bool InputExtensions::IsPointerOverObject(const Engine::GameObject& target) {
    for (const Engine::RaycastResult& hit : GetEventSystemRaycastResults()) {
        // Any hit counts, not just the topmost, so a covered target is still found; a hit on its
        // child is not enough.
        if (hit.gameObject.Get() == &target)
            return true;
    }
    return false;
}
