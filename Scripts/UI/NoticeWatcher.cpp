/*
 * Compares the parent in each LateUpdate with the one recorded in Awake or at the last change, and
 * logs a warning when they differ or when the component is destroyed.
 */
#include "Scripts/UI/NoticeWatcher.h"

void NoticeWatcher::Awake() {
    parent = transform->Parent();
    parentObject =
        parent != nullptr ? parent->gameObject->Self() : Engine::Handle<Engine::GameObject>();
}

void NoticeWatcher::LateUpdate() {
    CheckParent();
}

// Moves within a frame that end at the old parent go unnoticed. A move to no parent logs an empty
// name.
void NoticeWatcher::CheckParent() {
    const Engine::Transform* now = transform->Parent();
    // The same parent object, unless it was destroyed and its memory reused.
    if (now == parent && (now == nullptr || parentObject.Get() == now->gameObject))
        return;
    parent = now;
    parentObject = now != nullptr ? now->gameObject->Self() : Engine::Handle<Engine::GameObject>();
    Engine::Log::Warning("[NoticeWatcher] My parent changed to {}",
                         now != nullptr ? now->gameObject->name : "");
}

void NoticeWatcher::OnDestroy() {
    Engine::Log::Warning("[NoticeWatcher] I was DESTROYED!");
}

TAVRIN_REGISTER_COMPONENT(NoticeWatcher);
