/*
 * Both methods end by handing a rider and this editor's game object to another screen of the start
 * interface. Signing first checks the roster size and the rider's current races, while termination
 * goes straight to its screen, which asks for confirmation itself. The screen handles are kept on
 * the editor, so a lookup runs only while its handle is empty.
 */
#include <string>

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/UISignRiderMenu.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/Menus/UITerminateContractMenu.h"
#include "Scripts/UI/UIService.h"

// The roster's sign and release buttons hand the rider to the signing and termination
// screens of the start interface.
namespace {

// Yields an empty handle when the interface or the menu is not there; the callers then open
// nothing, and the next tap searches again.
template <typename T>
Engine::Handle<T> StartScreen(const char* menu) {
    GameUI* start = Kelm::UIService::StartUI();
    Engine::GameObject* object = start != nullptr ? start->GetMenu(menu) : nullptr;
    return object != nullptr ? object->GetComponent<T>() : Engine::Handle<T>();
}

}  // namespace

void UITeamMenu::ShowSignRiderFromRoster(const std::shared_ptr<Kelm::Rider>& rider) {
    GameUI* ui = GameUI::Instance();
    if (ui != nullptr)
        ui->Click();
    if (!rider || !team)
        return;
    const auto notice = [ui](const std::string& text) {
        if (ui != nullptr)
            ui->Notice(text);
    };
    // The test is >= because a signing adds one rider: a team already at the limit is refused, and
    // one below it may still sign.
    if (static_cast<int>(team->Riders().size()) >= Vendor::MaxTeamRoster) {
        notice("Teams can only have up to " + std::to_string(Vendor::MaxTeamRoster) +
               " riders on their roster");
        return;
    }
    if (const auto racing = rider->GetRacesAtCurrently(); !racing.empty()) {
        notice(rider->FullNameNatural() + " is currently at " + std::to_string(racing.size()) +
               " race(s). Please wait to sign them until they are not participating in any "
               "races.");
        return;
    }
    if (!uiSignRiderMenu)
        uiSignRiderMenu = StartScreen<UISignRiderMenu>("SignRider");
    if (UISignRiderMenu* screen = uiSignRiderMenu.Get())
        screen->ShowSignRiderMenu(rider, gameObject);
}

void UITeamMenu::ShowTerminateRiderFromRoster(const std::shared_ptr<Kelm::Rider>& rider) {
    if (GameUI* ui = GameUI::Instance())
        ui->Click();
    if (!uiTerminateContractMenu)
        uiTerminateContractMenu = StartScreen<UITerminateContractMenu>("TerminateContract");
    if (UITerminateContractMenu* screen = uiTerminateContractMenu.Get())
        screen->ShowTerminateContractMenu(rider, gameObject);
}
