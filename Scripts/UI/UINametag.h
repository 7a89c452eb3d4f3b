#pragma once

#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "Scripts/World/RiderNametag.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/UI/UI.h"

class CameraManager;
class CameraProperties;
class RiderEngine;
class UIWidget;
class World;

// The label over one rider in the 3D view: name and flag, the online rank badge, the leader's
// jerseys, a ring with the rider's energy tank and a backdrop coloured for team-mates, online
// friends and the watched rider. It fades and shrinks with its distance from the active
// camera; no more than World::NametagsShownMax tags show at once, the watched rider's always.
class UINametag : public RiderNametag {
    TAVRIN_COMPONENT(UINametag, RiderNametag)
public:
    static void Reflect(Engine::TypeBuilder<UINametag>& t);
    static std::vector<ScreenPath> RequiredPaths(const UINametag& tag);
    static constexpr const char* TemplateName = "WidgetNametag";
    static constexpr float DefaultFadeSetting = 0.5f;
    // The tag's width beyond its name.
    static constexpr float RemoteExtraWidth = 165, RingExtraWidth = 155, NoRingExtraWidth = 100;

    Engine::Handle<RiderEngine> engine;
    Engine::Handle<World> world;
    Engine::Handle<CameraManager> cameraManager;
    Engine::Handle<Engine::RectTransform> rectTransform;
    Engine::Handle<Engine::Text> nametag;
    Engine::Handle<Engine::Image> radialTank;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Engine::Camera> lastCamera;
    Engine::Handle<CameraProperties> cameraProperties;
    Engine::Color defaultBackdrop{0, 0, 0, 0.6f};
    Engine::Handle<Engine::Image> image;
    float maxCameraAlphaDistance = 10;
    float maxScalarDistance = 8;
    Engine::Color friendlyColor{1, 1, 1, 1};
    Engine::Color activatedColor{1, 1, 1, 1};

    UIWidget* Widget() const;
    bool ActivePlayer() const;
    bool ShouldShow() const;
    // The setting "nametag_distance" doubled.
    static float NametagFadeDistance();
    float ScalarMult() const;
    Engine::Color FriendColor() const;
    Engine::Color BackdropColor() const;

    void SetPlayer(Engine::Handle<Player> value) override;
    void UpdateGraphics() override;

protected:
    void Update() override;

private:
    bool lookedUp = false;
    void LookUp();
    float ExtraWidth() const;
    void FitWidthToName();
    float extraWidth = NoRingExtraWidth;
};
