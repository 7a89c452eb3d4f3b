/*
 * Switches a component on and off, and hands messages and routines to its GameObject and that
 * object's owner. The live flag records whether the component has been enabled, so OnEnable and
 * OnDisable alternate here.
 */
#include "engine/Core/Component.h"

#include "engine/Core/GameObject.h"
#include "engine/Core/Runtime.h"

namespace Engine {

const ComponentType& Component::StaticType() {
    static const ComponentType type("Component", nullptr, nullptr);
    return type;
}

bool Component::IsActiveAndEnabled() const {
    return enabled && gameObject != nullptr && gameObject->ActiveInHierarchy() && !IsDestroyed();
}

void Component::SetEnabled(bool value) {
    if (enabled == value)
        return;
    enabled = value;
    // The new value is already stored, so a component that has not awoken just remembers it.
    if (gameObject == nullptr || !awoken || IsDestroyed())
        return;
    if (value && gameObject->ActiveInHierarchy() && !live) {
        // Set before the callback, so a SetEnabled call from inside OnEnable sees the current
        // state.
        live = true;
        Runtime::Guard("OnEnable", *this, &Component::OnEnable);
        gameObject->Owner().NotifyLive(*this);
    } else if (!value && live) {
        live = false;
        Runtime::Guard("OnDisable", *this, &Component::OnDisable);
    }
}

int Component::SendMessage(std::string_view message, const std::any& argument,
                           SendMessageOptions options) const {
    return gameObject->SendMessage(message, argument, options);
}

int Component::BroadcastMessage(std::string_view message, const std::any& argument,
                                SendMessageOptions options) const {
    return gameObject->BroadcastMessage(message, argument, options);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // shared_from_this requires that a shared_ptr already owns the component, and gameObject must
    // be set.
    return gameObject->Owner().Routines().Start(shared_from_this(), std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) {
    gameObject->Owner().Routines().Stop(routine);
}

void Component::StopAllRoutines() {
    gameObject->Owner().Routines().StopAll(*this);
}

}  // namespace Engine
