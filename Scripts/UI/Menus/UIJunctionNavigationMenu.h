#pragma once

#include <vector>

#include "engine/Engine.h"

namespace Kelm {
class JunctionOption;
}

// STAND-IN for the in-race junction panel: the singleton and the branches the own rider's
// controller hands it whenever the set ahead changes. The panel's buttons replace it.
class UIJunctionNavigationMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIJunctionNavigationMenu, Engine::Component)
public:
    using OptionList = std::vector<Engine::Handle<Kelm::JunctionOption>>;

    static UIJunctionNavigationMenu* Instance() { return instance.Get(); }

    // An empty list clears the panel.
    void BuildOptions(const OptionList& options) { shown = options; }
    const OptionList& Options() const { return shown; }

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<UIJunctionNavigationMenu> instance;
    OptionList shown;
};
