#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class GameUI;
class Vendor;
class World;
namespace Kelm {
class Session;
}

// The card of the menu "Rollout", shown while a ride waits for its start: the ride's title,
// length, climbing, laps and elevation profile, and for a race the difficulty it is ridden at.
class UIRolloutMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRolloutMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRolloutMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRolloutMenu& screen);

    static constexpr const char* DifficultyPath = "Difficulty";
    static constexpr const char* DifficultyLabelPath = "Difficulty/Label";
    static constexpr const char* LapsPath = "Laps";
    static constexpr const char* TitlePath = "Title";
    static constexpr const char* LengthPath = "Length";
    static constexpr const char* ElevationPath = "Elevation";
    static constexpr const char* ElevationGraphPath = "ElevationGraph";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<Engine::CanvasGroup> cg;
    Engine::Handle<Engine::CanvasGroup> difficultyCg;
    Engine::Handle<Engine::Text> difficultyLabel;

    bool MenuShowing() const;
    // The texts of the card for a session: "12.3km", "1,234m", "5 laps" ("" when hidden).
    struct Card {
        std::string title, length, elevation, laps;
        bool difficultyShown = false;
    };
    static Card CardFor(const Kelm::Session& session);

    void OnShowMenuRollout();

protected:
    void Start() override;
    void Update() override;

private:
    void LookUp();
    void UpdateDifficultyLabel(const Kelm::Session& session);
};
