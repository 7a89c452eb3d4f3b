#pragma once

#include "Scripts/UI/PlatformMask.h"
#include "engine/Engine.h"

// Deactivates its object on platforms outside enabledPlatforms when the object wakes.
class OnlyShowOnPlatform : public Engine::Component {
    TAVRIN_COMPONENT(OnlyShowOnPlatform, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<OnlyShowOnPlatform>& t);

    // PlatformMask flags.
    int enabledPlatforms = 0;

    static PlatformMask GetCurrentPlatform();

protected:
    void Awake() override;
};
