#pragma once

#include "engine/Engine.h"

// A diagnostic: warns when its object is destroyed or moved under another parent (noticed at
// the end of the frame of the move).
class NoticeWatcher : public Engine::Component {
    TAVRIN_COMPONENT(NoticeWatcher, Engine::Component)

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void CheckParent();
    const Engine::Transform* parent = nullptr;
    Engine::Handle<Engine::GameObject> parentObject;
};
