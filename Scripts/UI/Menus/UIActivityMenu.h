#pragma once

#include <functional>
#include <memory>

#include "Scripts/Content/Activity.h"
#include "engine/Engine.h"

// STAND-IN for the ride summary: it keeps the activity shown and what follows it, which runs
// once when the summary is closed. The ride summary screen replaces it.
class UIActivityMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIActivityMenu, Engine::Component)
public:
    static UIActivityMenu* Instance() { return instance.Get(); }

    std::shared_ptr<Kelm::Activity> activity;

    void ShowActivity(std::shared_ptr<Kelm::Activity> shown, std::function<void()> then);
    void Close();

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<UIActivityMenu> instance;
    std::function<void()> onClosed;
};
