#pragma once

#include <memory>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Math/Color.h"
#include "engine/UI/UI.h"

class UIList;
namespace Kelm {
class Session;
class Team;
}  // namespace Kelm

// The start list on the roll-out card: every rider of the ride with flag, name in the colour
// of his team and race number.
class UIStartListRolloutMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIStartListRolloutMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIStartListRolloutMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIStartListRolloutMenu& screen);

    static constexpr const char* FlagPath = "Flag";
    static constexpr const char* NamePath = "Name";
    static constexpr const char* PosPath = "Pos";
    static constexpr Engine::Color NoTeamColor{0.5f, 0.5f, 0.5f, 1.0f};

    Engine::Handle<UIList> uiList;
    std::vector<Engine::Color> teamColors;

    // The colour of a rider's name: his team's place among the ride's teams picks a colour,
    // grey for a team that is not among them (or with no colours at all).
    static Engine::Color NameColor(const std::vector<std::shared_ptr<Kelm::Team>>& teams,
                                   const std::shared_ptr<Kelm::Team>& team,
                                   const std::vector<Engine::Color>& colors);

    void OnShowMenuRollout();
};
