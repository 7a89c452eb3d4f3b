#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class ElevationProfileGraph;
class GameUI;

// The route skipper "Skipper": the race's elevation profile with a slider over it; the skip
// button jumps the race forward to the point picked, after a confirmation.
class UISkipperMenu : public Engine::Component {
    TAVRIN_COMPONENT(UISkipperMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISkipperMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UISkipperMenu& screen);

    static constexpr const char* MenuName = "Skipper";
    static constexpr const char* SliderPath = "Panel/Slider";
    static constexpr const char* SkipButtonPath = "Panel/ButtonSkip";
    static constexpr const char* Warning =
        "This will change the race situation. Avoiding this feature leads to the most accurate "
        "race outcomes. You earn more season points and kredos when you play the entire length "
        "of a race.";
    // No skip to less than this much (shown kilometres) from the start or the finish.
    static constexpr float MinShownKm = 1.0f;

    Engine::Handle<GameUI> ui;
    Engine::Handle<Engine::Text> distanceLabel, midLabel, maxLabel;
    Engine::Handle<ElevationProfileGraph> elevationGraph;
    Engine::Handle<Engine::RectTransform> progressRect, graphRect;
    Engine::Handle<Engine::Slider> slider;

    // In kilometres of world units.
    float TotalDistanceKM() const;
    float DistanceSliderKM() const;
    float DistanceToGoSliderKM() const;
    float FrontDistRiddenKM() const;

    void OnShowMenuSkipper();
    void OnSliderChanged();
    void CloseTap();
    void DoSkipTap();
    // The notice a skip to the slider's point gets; empty when it may go ahead.
    std::string SkipRefusal() const;

protected:
    void Start() override;

private:
    void LookUp();
    void UpdateLabels();
    float SliderValue() const;
};
