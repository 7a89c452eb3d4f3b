#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
class Rider;
}
class GameUI;
class UIList;
class Vendor;

// The report of how the career clock changed the fitness and fatigue of the career team's
// riders (menu "FitnessFatigue"): each affected rider with his current values and the last
// change of each. A tap on a row opens the rider's card.
class UIFitnessFatigueMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIFitnessFatigueMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIFitnessFatigueMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIFitnessFatigueMenu& screen);
    static UIFitnessFatigueMenu* Instance() { return instance.Get(); }

    static constexpr const char* MenuName = "FitnessFatigue";
    static constexpr const char* ListPath = "Panel/Riders";

    using RiderPtr = std::shared_ptr<Kelm::Rider>;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> uiStart;
    Engine::Handle<UIList> uiList;
    // The riders of the last report.
    std::vector<RiderPtr> riders;

    // The career team's riders with a last fitness or fatigue change, in the store's order.
    static std::vector<RiderPtr> GetAffectedRiders();
    static int AffectedRidersCount();
    // Takes the affected riders and shows the report when there is one.
    void ShowFFMenu();
    void OnShowMenuFitnessFatigue();
    void CloseTap();

    // A fraction as "61.2%".
    static std::string PercentText(float fraction);
    // A change as "+0.2%", "-2.0%": a plus sign unless the change is negative.
    static std::string DeltaText(float change);
    // Grey when the change shows as less than a tenth of a point; else green for a gain of
    // fitness and for a fall of fatigue, red the other way.
    static Engine::Color DeltaColor(float change, bool fatigue);

protected:
    void Awake() override;

private:
    void LookUp();
    void DecorateRow(const Kelm::Rider& rider, Engine::GameObject& row, int position) const;
    void OpenRider(const RiderPtr& rider);

    static inline Engine::Handle<UIFitnessFatigueMenu> instance;
};
