#pragma once

#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
class SessionRacing;
}  // namespace Kelm

// The menu "Podium" of the podium ceremony: it offers the general classification's podium
// after the last stage of a stage race, until that podium is the one showing.
class UIPodiumMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIPodiumMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIPodiumMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIPodiumMenu& screen);

    static constexpr const char* GCButtonPath = "ControlButtons/ButtonGCPodium";
    static constexpr const char* PodiumObjectName = "PodiumOfficial";

    void OnShowMenuPodium();
    // Whether the session's race is the last stage of its stage race.
    static bool IsLastStage(const Kelm::SessionRacing& session);
};
