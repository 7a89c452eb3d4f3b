/*
 * Prices the release of one rider, asks for confirmation and then carries it out.
 * ShowTerminateContractMenu stores the rider and opens the menu, whose show message computes the
 * sums and fills the labels. Release later pays the stored totalDue without recomputing it, so the
 * show step must have run for the same rider. Payment, removal from the team and both saves happen
 * together, after a check that both records can be saved.
 */
#include "Scripts/UI/Menus/UITerminateContractMenu.h"

#include <cmath>

#include "Scripts/Content/Finances.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/RecordSaving.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UITeamMenu.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIService.h"
#include "Scripts/World/World.h"
#include "engine/Services/NumberFormat.h"

using Engine::NumberFormat;

void UITerminateContractMenu::Reflect(Engine::TypeBuilder<UITerminateContractMenu>& t) {
    t.Message("OnShowMenuTerminateContract", &UITerminateContractMenu::OnShowMenuTerminateContract)
        .Message("TerminateRiderTap", &UITerminateContractMenu::TerminateRiderTap);
}

std::vector<ScreenPath> UITerminateContractMenu::RequiredPaths(const UITerminateContractMenu&) {
    std::vector<ScreenPath> paths;
    for (const char* text : {"FullName", "TeamName", "Length", "DueBox/Termination",
                             "DueBox/Upfront", "DueBox/Equipment", "DueBox/Total"})
        paths.push_back(Requires<Engine::Text>(std::string("Panel/") + text));
    paths.push_back(Requires<Engine::Button>("Panel/ButtonTerminate"));
    return paths;
}

void UITerminateContractMenu::LookUp() {
    StartScreenLinks::Fill(vendor, &world, startUI, ui);
}

void UITerminateContractMenu::ShowTerminateContractMenu(std::shared_ptr<Kelm::Rider> released,
                                                        Engine::GameObject* listener) {
    LookUp();
    // Set before the menu is shown, because OnShowMenuTerminateContract reads it and leaves the
    // labels alone when it is null.
    rider = std::move(released);
    listenerGob = listener != nullptr ? listener->Self() : Engine::Handle<Engine::GameObject>();
    if (GameUI* start = startUI.Get())
        start->ShowMenu("TerminateContract");
}

void UITerminateContractMenu::OnShowMenuTerminateContract() {
    LookUp();
    if (!rider)
        return;
    const Kelm::Rider& r = *rider;
    const std::shared_ptr<Kelm::Team> team = r.team();
    terminationFee = Kelm::Finances::ContractTerminationFee;
    // Three months of the yearly salary: 12000 gives 1000 a month and 3000 here.
    salary3months = static_cast<double>(r.salary / 12) * 3.0;
    // Half the equipment total, rounded up in the team's favour: 1001 gives 500.5 and so 501. A
    // rider without a team brings nothing back.
    equipReimbursement =
        team ? std::ceil(0.5 * Kelm::Finances::GetEquipmentSingularTotal(*team)) : 0.0;
    // Positive means the team pays. With a fee of 1000, 3000 of salary and 501 for equipment, the
    // total is 3499; the label shows it negated and in red. A negative total shows as a positive
    // amount in green, and exactly 0 is green too.
    totalDue = terminationFee + salary3months - equipReimbursement;

    const Engine::GameObject& root = *gameObject;
    ScreenChildren::SetText(root, "Panel/FullName", r.FullNameNaturalCapped());
    ScreenChildren::SetText(root, "Panel/TeamName", r.TeamName());
    // A started month counts as a whole one, so 2.1 months left reads as 3.
    ScreenChildren::SetText(
        root, "Panel/Length",
        NumberFormat::Format(std::ceil(r.ContractMonthsLeft()), "0") + " month(s)");
    ScreenChildren::SetText(root, "Panel/DueBox/Termination",
                            "-" + NumberFormat::Format(terminationFee, "N0"));
    ScreenChildren::SetText(root, "Panel/DueBox/Upfront",
                            "-" + NumberFormat::Format(salary3months, "N0"));
    ScreenChildren::SetText(root, "Panel/DueBox/Equipment",
                            "+" + NumberFormat::Format(equipReimbursement, "N0"));
    ScreenChildren::SetText(root, "Panel/DueBox/Total", NumberFormat::Format(-totalDue, "N0"));
    ScreenChildren::SetTextColor(
        root, "Panel/DueBox/Total",
        totalDue > 0 ? Engine::Color(1, 0, 0, 1) : Engine::Color(0, 1, 0, 1));
}

void UITerminateContractMenu::TerminateRiderTap() {
    LookUp();
    GameUI* global = ui.Get();
    if (global == nullptr || !rider)
        return;
    global->Click();
    const Engine::Handle<UITerminateContractMenu> self = SelfAs<UITerminateContractMenu>();
    // The confirmation keeps its own reference to the rider. If the screen has been given another
    // rider by the time the answer comes, the comparison in the callback fails and nobody is
    // released.
    const std::shared_ptr<Kelm::Rider> released = rider;
    global->Confirm("Are you sure you want to terminate " + rider->FullNameNatural() +
                        "'s contract and remove them from the roster?",
                    [self, released] {
                        UITerminateContractMenu* screen = self.Get();
                        // A second confirmation for the same rider finds him teamless.
                        if (screen != nullptr && screen->rider == released)
                            screen->Release();
                    });
}

// Needs a non-null rider; the confirmation callback ensures this by matching it against the rider
// that was tapped.
void UITerminateContractMenu::Release() {
    const std::shared_ptr<Kelm::Team> team = rider->team();
    Vendor* store = vendor.Get();
    GameUI* global = ui.Get();
    if (!team || store == nullptr) {
        if (global != nullptr)
            global->Notice(rider->FullNameNatural() + " has no contract to terminate");
        return;
    }
    // Asked before anything changes, so a refusal leaves the contract and the team's money as they
    // were.
    if (!RecordSaving::CanSaveBoth(team, rider)) {
        if (global != nullptr)
            global->Notice("The release could not be saved. " + rider->FullNameNatural() +
                           " stays with " + team->name + " and nothing was paid.");
        return;
    }
    // The cast truncates toward zero; a negative total credits the team.
    team->TransactKredos(-static_cast<int>(totalDue), Kelm::KredoTransactionReference::Other);
    // From here the team is reachable only through the local pointer taken at the top, which the
    // save below still needs. Both records are changed before either is saved.
    rider->ResetTeam();
    store->SaveRider(rider, true);
    store->SaveTeam(team, true);
    if (GameUI* start = startUI.Get()) {
        start->ShowMenu("Roster");
        // The editor is refreshed because its team may be the one that has just lost a rider and
        // had its balance changed.
        if (Engine::GameObject* menu = start->GetMenu("Team")) {
            if (auto* teamMenu = menu->GetComponent<UITeamMenu>().Get())
                teamMenu->Refresh();
        }
        start->HideMenu("TerminateContract");
    }
}

TAVRIN_REGISTER_COMPONENT(UITerminateContractMenu);
TAVRIN_SCREEN_CONTRACT(UITerminateContractMenu);
