#pragma once

#include <memory>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

namespace Kelm {
class Session;
}

// In a time trial, until the player's own rider leaves the start ramp: the time to his start.
class UIStartTimeTTMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIStartTimeTTMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIStartTimeTTMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIStartTimeTTMenu& screen);

    static constexpr const char* TimePath = "Time";

    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Engine::Text> timeLabel;
    double exactTime = -1;  // engine seconds; -1 while not yet known

protected:
    void Start() override;
    void Update() override;

private:
    void LookUp();
    // The session whose start time `exactTime` is: a new session takes its own.
    std::weak_ptr<Kelm::Session> timedSession;
};
