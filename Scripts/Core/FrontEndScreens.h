#pragma once

#include <functional>
#include <memory>

namespace Kelm {
class KitItem;
class Team;
}  // namespace Kelm

// The front-end screens that the records, the career clock, the in-game store and the content
// downloads open. The screens lie above them, so the interface registers its implementation
// when its library loads; without one (a program with no screens) nothing is shown.
class FrontEndScreens {
public:
    virtual ~FrontEndScreens() = default;

    // The purchase screen of a kit item for the career team; `onConfirm` buys it.
    virtual void ShowPurchase(std::shared_ptr<Kelm::KitItem> kitItem, int quantity,
                              std::function<void()> onConfirm) = 0;
    // The bankruptcy screen of the career team.
    virtual void ShowBankrupted(std::shared_ptr<Kelm::Team> team) = 0;
    // Asks the career dashboard to show the fitness and fatigue summary when it opens next.
    virtual void FlagFitnessSummary() = 0;
    // The start screen's content download panel.
    virtual void ShowContentDownload() = 0;

    static FrontEndScreens* Current() { return current; }
    static void Register(FrontEndScreens* screens) { current = screens; }

private:
    static inline FrontEndScreens* current = nullptr;
};
