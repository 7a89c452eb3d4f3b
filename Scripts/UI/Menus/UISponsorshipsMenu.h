#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Sponsorship.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Engine.h"

class UIMyTeamMenu;
class Vendor;

// The career team's sponsorships in the finance tabs of the my-team page (menu "Sponsors" of
// that container): sponsor, amount and expiry, and ending a deal early against its
// termination fee. Without a career team the table is empty; the page itself refuses to open.
class UISponsorshipsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UISponsorshipsMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISponsorshipsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UISponsorshipsMenu& screen);

    static constexpr const char* TablePath = "Table";
    static constexpr const char* ListPath = "SponsorsList";
    // The finance tabs of the my-team page, which hold this screen.
    static constexpr const char* FinanceTabsPath = "Panel/Tabs/Finances/Tabs";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIMyTeamMenu> uiMyTeamMenu;
    std::shared_ptr<Kelm::Team> team;

    void OnShowMenuSponsors();
    void OnBuildTable(const TableBuildInfo& info);
    // Books the fee, removes the deal and saves; a deal that is no longer the team's (ended
    // by an earlier confirmation) changes nothing.
    void SackSponsorship(const Kelm::Sponsorship& sponsorship);

    // The sponsorships in the order the table shows them.
    static std::vector<Kelm::Sponsorship> Sorted(std::vector<Kelm::Sponsorship> items,
                                                 const TableBuildInfo& info);
    // The sponsor's name; the stored id for a sponsor missing from the store, so such a deal
    // can still be read and ended.
    static std::string SponsorName(const Kelm::Sponsorship& sponsorship);
    static std::string RemoveQuestion(const Kelm::Sponsorship& sponsorship);
    // "€" and the amount with thousands separators.
    static std::string EuroText(long long amount);
    // The my-team page of the start interface; empty when it has no such screen.
    static Engine::Handle<UIMyTeamMenu> MyTeamPage(GameUI& startUI);
    // Shows the my-team page (when another screen replaced it), refreshed, on its
    // sponsorships tab.
    static void ShowOnMyTeamPage(GameUI& startUI, UIMyTeamMenu* myTeam);

protected:
    void Awake() override;

private:
    void LookUp();
    void DecorateRow(const Kelm::Sponsorship& sponsorship, Engine::GameObject& row, int position);
};
