#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
class Campaign;
class PlayerData;
class Race;
namespace Career {
class Challenge;
}
}  // namespace Kelm
class GameUI;
class Vendor;
class World;

// The page of the career's current challenge (menu "Career"): its name and description, the
// route, format, difficulty and profile of its race, the objectives, the rivals, the prize and
// points pools, and the way to start its race through the race set-up screen. It only reads
// the career.
class UICareerMenu : public Engine::Component {
    TAVRIN_COMPONENT(UICareerMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UICareerMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UICareerMenu& screen);

    static constexpr const char* MenuName = "Career";
    static constexpr const char* NotFoundNotice = "Challenge not found";
    static constexpr const char* NoRidersQuestion =
        "You need to sign some riders before starting a challenge. Would you like to start now?";
    static constexpr const char* DescriptionPath = "Panel/LeftBox/Description";
    static constexpr const char* ElevationGraphPath = "Panel/RightBox/ElevationGraph";
    static constexpr const char* ImagePath = "Panel/LeftBox/Image";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    std::shared_ptr<Kelm::PlayerData> myPlayerData;
    Kelm::Campaign* campaign = nullptr;  // lives in myPlayerData, which this screen holds
    Kelm::Career::Challenge* challenge = nullptr;
    std::shared_ptr<Kelm::Race> race;

    void OnShowMenuCareer();
    void StartRaceTap();
    void BackTap();

    // One "• label" line per objective, each ending with a line break.
    static std::string ObjectivesText(const Kelm::Career::Challenge& challenge);
    // "{teams} Teams\n{riders} Riders": riders without a team count as one more team.
    static std::string RivalsText(const Kelm::Race& race);
    // The pool rounded to the nearest 10, "N0", then the unit: "12,350 €".
    static std::string PoolText(int pool, const char* unit);

private:
    void LookUp();
    void Build();
    void SetPicture();
};
