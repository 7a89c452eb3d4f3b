#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class CameraManager;
class Player;
class RiderAI;
class RiderController;
class RiderEngine;
class UITipManager;
class World;
namespace Kelm {
class Session;
}

// Offline, while the player follows a team-mate he may command: that rider's effort (target
// and actual power in w/kg, target and actual zone, perceived exertion and energy tank), all
// coloured on the effort scale, under a bar with the rider's name and flag. Everything shown
// is the watched rider's own, never the player's rider's.
class UISpectatingMenu : public Engine::Component {
    TAVRIN_COMPONENT(UISpectatingMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISpectatingMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UISpectatingMenu& menu);
    static UISpectatingMenu* Instance() { return instance.Get(); }

    static constexpr float EaseRate = 5.0f;
    static constexpr float LowTank = 0.2f;
    static constexpr int LowTankTip = 3;

    Engine::Handle<World> world;
    Engine::Handle<CameraManager> cameraManager;
    Engine::Handle<RiderAI> riderAI;
    Engine::Handle<RiderEngine> engine;
    Engine::Handle<RiderController> rcontroller;
    Engine::Handle<UITipManager> igTips;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Engine::GameObject> metricLabels;
    Engine::Handle<Engine::Text> watchingLabel;
    Engine::Handle<Engine::Image> watchingFlag, radialTank;
    Engine::Handle<Player> activePlayer;
    Engine::Handle<Engine::Text> targetPowerText, targetZoneText, actualPowerText, actualZoneText,
        rpeText, tankText;
    float metric_wpkg_target = 0, metric_zone_target = 0, metric_wpkg_actual = 0,
          metric_zone_actual = 0, matric_rpe = 0;

    // The active camera shows the active rider usefully: a motorbike camera only when its
    // motorbike follows him, never the start-line camera.
    bool SupportedCamera() const;
    // The zone rounded to the nearest quarter, half to even.
    static float RoundToQuarter(float zone);
    // floor(tank x 100) and "%".
    static std::string TankText(float tank);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void LookUp();
    void SetUpFor(const Engine::Handle<Player>& rider);
    void Ease(float frameSeconds);
    // Whether the panel may show for the active rider of this session.
    bool ShowsFor(const Kelm::Session& session, const Player* rider) const;
    void UpdateFields(const Player& rider);
    void Hide(float above);

    bool lookedUp = false;
    bool setUp = false;
    static inline Engine::Handle<UISpectatingMenu> instance;
};
