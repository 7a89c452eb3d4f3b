#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/SessionResult.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/Math/Color.h"
#include "engine/UI/UI.h"

class Player;

// The time trial's split panel over the last 3000 m of the followed rider: his running time,
// the place he would take if he finished now, his gap to the fastest finisher and the
// finisher whose time he is about to lose to.
class UITimesTTMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITimesTTMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITimesTTMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITimesTTMenu& screen);

    static constexpr float ThresholdShowMetersToGo = 3000;
    static constexpr float MinimumCourseFraction = 0.75f;
    // How long the panel keeps a rider after the followed rider changed.
    static constexpr float SwitchDelay = 0.6f;
    static constexpr float SwitchDelayFinished = 5.0f;

    Engine::Handle<Player> player;
    Engine::Handle<Player> lastPlayer;
    std::optional<Kelm::SessionResult> lastNearestResult;
    std::vector<Kelm::SessionResult> resultsSorted;
    float lastChangePlayer = 0;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;

    Engine::Handle<Engine::Image> r_image, r_flag, r_diffBlock;
    Engine::Handle<Engine::CanvasGroup> r_diffBlockCg;
    Engine::Handle<Engine::Text> r_nameText, r_teamText, r_clockText, r_diffText, r_placeText;
    Engine::Handle<Engine::GameObject> r_teamJersey;

    Engine::Handle<Engine::CanvasGroup> l_canvasGroup;
    Engine::Handle<Engine::Image> l_flag;
    Engine::Handle<Engine::Text> l_nameText, l_teamText, l_clockText;
    Engine::Handle<Engine::GameObject> l_teamJersey;

    Engine::Color greenDiff{0.18f, 0.6f, 0.25f, 1.0f};
    Engine::Color redDiff{0.75f, 0.15f, 0.15f, 1.0f};
    Engine::Color activeColor{0.1f, 0.4f, 0.75f, 1.0f};
    Engine::Color inactiveColor{0.15f, 0.15f, 0.15f, 1.0f};

    // The place a time would take among `resultsSorted`: the first result not faster (a tie
    // takes the tied result's place), or after them all.
    int GetPositionInResults(float time) const;
    // The result at a place, the last one beyond the end; none without results.
    const Kelm::SessionResult* GetNearestResult(int position) const;
    // "+" and the gap when behind; the gap alone (with its "-") when ahead or level.
    static std::string GapText(float difference);
    // "F. LAST" from a first and a last name.
    static std::string ShortName(const std::string& firstName, const std::string& lastName);

protected:
    void Start() override;
    void Update() override;

private:
    void LookUp();
    void HidePanel();
    void FollowRider(const Engine::Handle<Player>& followed);
    void WriteLeader(const Kelm::SessionResult* nearest);
    void WriteRider(const Player& shown);
};
