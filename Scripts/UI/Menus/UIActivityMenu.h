#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Activity.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class GameUI;
class Vendor;

// The ride summary, menu "Activity" of the start screen: the ride's name, time, distance,
// climbing, average speed, heart rate and cadence, and its five power figures. Its one button
// carries on with whatever opened it.
class UIActivityMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIActivityMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIActivityMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIActivityMenu& screen);
    static UIActivityMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "Activity";
    static constexpr const char* TitlePath = "Panel/Title";
    static constexpr const char* MetricsPath = "Panel/Metrics/";
    static constexpr const char* PowerPath = "Panel/MetricsPower/";
    static constexpr const char* MapPath = "Panel/MiniMap/Map";
    static constexpr const char* LinePath = "Panel/MiniMap/Map/Line";
    static constexpr const char* MinimapPrefix = "Minimap_";
    static constexpr const char* MinimapGroup = "Textures";
    // World units across that fill the minimap picture.
    static constexpr float MinimapWorldWidth = 5100.0f;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI, ui;
    std::shared_ptr<Kelm::Activity> activity;
    std::function<void()> onContinue;
    std::string returnMenu;
    float resolution = 1.0f;

    // Keeps the ride and what follows it and shows the summary.
    void ShowActivity(std::shared_ptr<Kelm::Activity> shown, std::function<void()> then,
                      std::string menuAfter = "");
    void OnShowMenuActivity();
    void DrawMiniMap();
    void GoBackTap();

    // The figures as the summary writes them.
    static std::string Watts(float power);
    static std::vector<Engine::Vector2> MiniMapPoints(const Kelm::Activity& ride, float step);

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }
    void Start() override { TakeLinks(); }

private:
    void TakeLinks();
    void SetText(const std::string& path, const std::string& value);

    // A double tap on the button leaves once: the first tap spends it until the summary is
    // shown again.
    bool left = false;
    static inline Engine::Handle<UIActivityMenu> instance;
};
