#pragma once

#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class RiderController;
class UIDirectionArrow;
namespace Kelm {
class JunctionOption;
}

// The junction panel of a free ride: one button per branch ahead of the player's own rider,
// with the branch's road name, a turn arrow and a radial bar that empties as the junction
// comes closer. A tap picks the branch the own rider takes; the picked button is tinted.
class UIJunctionNavigationMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIJunctionNavigationMenu, Engine::Component)
public:
    using OptionList = std::vector<Engine::Handle<Kelm::JunctionOption>>;
    static void Reflect(Engine::TypeBuilder<UIJunctionNavigationMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIJunctionNavigationMenu& screen);

    static constexpr float Gap = 140.0f;  // between neighbouring buttons
    static constexpr float RowY = 350.0f;
    static constexpr float RowYSpectating = 675.0f;
    static constexpr const char* ChoicesPath = "Choices";

    // One button.
    struct JunctionOptionSimplex {
        Engine::Handle<Engine::GameObject> uiItem;
        Engine::Handle<Kelm::JunctionOption> option;
        Engine::Handle<Engine::Image> image, nameImage, circularBar;
        Engine::Handle<UIDirectionArrow> arrow;
    };

    static UIJunctionNavigationMenu* Instance() { return instance.Get(); }

    Engine::Handle<Engine::GameObject> uiOption;  // the button template
    Engine::Handle<Engine::RectTransform> choicesContainerRect;
    Engine::Handle<Engine::CanvasGroup> spectatingMenuCg, canvasGroup;
    bool hasOptions = false;
    std::vector<JunctionOptionSimplex> optionSimplexes;

    // The branch the own rider takes; none without an own rider.
    Engine::Handle<Kelm::JunctionOption> SelectedOption() const;
    void SetSelectedOption(const Engine::Handle<Kelm::JunctionOption>& option);
    float parentY() const;

    // The branches within reach; an empty list clears the panel.
    void BuildOptions(const OptionList& options);
    void ClearOptions();
    // The branches last handed over.
    const OptionList& Options() const { return offered; }
    // A button tapped.
    void Choose(const Engine::Handle<Kelm::JunctionOption>& option);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline Engine::Handle<UIJunctionNavigationMenu> instance;
    OptionList offered;

    RiderController* OwnRider() const;
    void LookUp();
    void UpdateButtons();
};
