#pragma once

#include <string>

#include "engine/Engine.h"

// The button that leads to the free ride, showing the login server's latest announcement of
// it: the map, the riders online and (when there are any) the friends among them. It answers
// the hub's "FreeRideMeta" event.
class UIFreeRideButton : public Engine::Component {
    TAVRIN_COMPONENT(UIFreeRideButton, Engine::Component)
public:
    static UIFreeRideButton* Instance() { return instance.Get(); }

    void UpdateMeta(const std::string& mapId, int users, int friends);
    // UpdateMeta with what the hub last heard.
    void UpdateFromHub();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<UIFreeRideButton> instance;
};
