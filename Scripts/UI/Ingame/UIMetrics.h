#pragma once

#include <vector>

#include "Scripts/Core/Unit.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class ElevationProfileGraph;
class GameUI;
class Player;
class Vendor;
class World;
namespace Kelm {
struct Bunch;
class Session;
}  // namespace Kelm

// The two live panels of the in-race screen: "Metrics" about the watched rider (time,
// distance, climbing, speed, gradient, cadence, heart rate and power with its gauge, compass
// and wind, the route's profile with the progress bar) and, in races and online rides, "Race"
// (the front group's distance to go or the lead-in, the race clock and up to two chasing
// groups). Values ease every frame; texts are rewritten at most every 0.1 s, the race panel
// at most every 0.5 s.
class UIMetrics : public Engine::Component {
    TAVRIN_COMPONENT(UIMetrics, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIMetrics>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIMetrics& metrics);
    static constexpr float EaseRate = 15;
    static constexpr float NeedleRate = 5;
    static constexpr double TextSeconds = 0.1;
    static constexpr double RaceSeconds = 0.5;
    static constexpr float ListBelowMetricsY = -325.8f;
    static constexpr float ListAtTopY = -40.0f;
    static constexpr int PelotonRiders = 18;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;

    float timeElapsed = 0, distance = 0, elevation = 0, speedKmph = 0, slope = 0, power = 0,
          cadence = 0, bpm = 0;

    Engine::Handle<Engine::GameObject> inGameUI, metricsUI, raceUI, ridersListUI;
    Engine::Handle<Engine::CanvasGroup> metricsCg, raceCg;
    Engine::Handle<Engine::RectTransform> ridersListUIRect;
    Engine::Handle<Engine::RectTransform> needleRect;
    Engine::Handle<Engine::Text> timeTmp, distTmp, elevTmp, speedTmp, gradTmp, cadTmp, hrTmp,
        powerTmp, windTmp;
    Engine::Color defaultWindLabelColor{1, 1, 1, 1};
    Engine::Handle<ElevationProfileGraph> profileGraph;
    Engine::Handle<Engine::CanvasGroup> profileCg;
    Engine::Handle<Engine::RectTransform> profileRet, profileProg;
    Engine::Handle<Engine::RectTransform> compassRect, windDiscRect;
    Engine::Handle<Engine::CanvasGroup> frontCg, leadinCg, groupsCg, timerCg;
    Engine::Handle<Engine::GameObject> frontGroupGob;
    Engine::Handle<Engine::RectTransform> uiGroupsContainer;
    Engine::Handle<Engine::Text> frontDistTmp, leadinDistTmp, timerTmp;
    double lastMetricsUIUpdate = 0, lastRaceUIUpdate = 0;
    Engine::Handle<Engine::GameObject> uiGroupTemplate;  // the chasing group's badge

    Unit DispUnit() const;

    // The gradient and power as the panel writes them (whole numbers, halves to even).
    static std::string GradientText(float slope);
    static std::string PowerText(float watts);
    // One easing step of a shown value towards its target.
    static float Ease(float value, float target, float frameSeconds);
    // The needle's target angle in degrees for a curve value of the power ratio.
    static float NeedleAngle(float curveValue);

protected:
    void Update() override;

private:
    bool lookedUp = false;
    void LookUp();
    void UpdateProfile(Kelm::Session& session);
    void UpdateValues(const Kelm::Session& session, const Player& rider, float dt);
    void UpdateTexts(const Kelm::Session& session, const Player& rider);
    void UpdateRaceUI(Kelm::Session& session);
    void UpdateRaceTimerUI(Kelm::Session& session);
    void FormatGroup(Engine::GameObject& badge, const Kelm::Bunch& bunch,
                     const Kelm::Session& session);
    void MoveRidersList(float y);
};
