#pragma once

#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class GameUI;
class Vendor;

// The warning that the career team is on its way to bankruptcy (menu "Bankruptcy"): a gauge of
// how far its balance has fallen towards the threshold, and the way to give up at once.
class UIBankruptcyMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIBankruptcyMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIBankruptcyMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIBankruptcyMenu& screen);
    static UIBankruptcyMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "Bankruptcy";
    static constexpr const char* GiveUpQuestion =
        "Are you sure you want to declare bankruptcy? This can not be undone.";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> uiStart;

    void ShowBankruptcyMenu();
    void OnShowMenuBankruptcy();
    void GiveUpTap();
    void CloseTap();

    // The warning is due below a quarter of the threshold, compared exactly.
    static bool WarningDue(int kredos);
    // The career clock dissolves a team at or below the threshold.
    static bool Bankrupt(int kredos);
    // The share of the gauge filled: 0 at a balance of 0 or more, 1 at the threshold or below.
    static float GaugeFill(int kredos);
    // The gauge under "Panel/Slider" of a screen: the balance, the half and full marks, the bar.
    static void FillGauge(const Engine::GameObject& screen, int kredos);
    static std::vector<ScreenPath> GaugePaths();

protected:
    void Awake() override;

private:
    void LookUp();

    static inline Engine::Handle<UIBankruptcyMenu> instance;
};
