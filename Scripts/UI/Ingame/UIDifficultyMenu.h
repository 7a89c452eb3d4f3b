#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// The difficulty menu "Difficulty": a slider for the race's power multiplier and what it means
// in w/kg for an hour and for twenty minutes.
class UIDifficultyMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIDifficultyMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIDifficultyMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIDifficultyMenu& screen);

    static constexpr const char* LabelPath = "Panel/WpkgLabel";
    static constexpr const char* SliderPath = "Panel/Slider";

    Engine::Handle<Engine::Text> wpkgLabel;
    Engine::Handle<Engine::Slider> difficultySlider;

    // The multiplier times the highest FTP of a rider.
    float wpkg() const;
    static std::string LabelFor(float wpkg);

    void OnShowMenuDifficulty();
    void OnSliderChanged();
    void CloseTap();

protected:
    void Start() override;

private:
    void LookUp();
    void UpdateLabel();
};
