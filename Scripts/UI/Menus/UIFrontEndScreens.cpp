// The front-end screens behind the records, the career clock, the store and the downloads.
#include "Scripts/Core/FrontEndScreens.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIBankruptedMenu.h"
#include "Scripts/UI/Menus/UIDashboardCampaign.h"
#include "Scripts/UI/UIService.h"

namespace {

class UIFrontEndScreens final : public FrontEndScreens {
public:
    void ShowPurchase(std::shared_ptr<Kelm::KitItem> kitItem, int quantity,
                      std::function<void()> onConfirm) override {
        Kelm::UIService::ShowPurchase(std::move(kitItem), quantity, std::move(onConfirm));
    }
    void ShowBankrupted(std::shared_ptr<Kelm::Team> team) override {
        if (UIBankruptedMenu* screen = UIBankruptedMenu::Instance())
            screen->ShowTeam(team);
    }
    void FlagFitnessSummary() override {
        if (UIDashboardCampaign* dashboard = UIDashboardCampaign::Instance())
            dashboard->ShowFFMenu = true;
    }
    void ShowContentDownload() override {
        if (GameUI* start = Kelm::UIService::StartUI())
            start->ShowMenu("AssetBundle");
    }
};

// It keeps no state, so one for the whole program serves.
UIFrontEndScreens screens;
[[maybe_unused]] const bool registered = [] {
    FrontEndScreens::Register(&screens);
    return true;
}();

}  // namespace
