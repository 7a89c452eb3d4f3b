#include "Scripts/UI/Menus/UISponsorshipsMenu.h"

#include <algorithm>
#include <functional>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/KredoTransactionReference.h"
#include "Scripts/Content/Sponsor.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIMyTeamMenu.h"
#include "Scripts/UI/SponsorLogo.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "engine/Services/NumberFormat.h"

using Kelm::Sponsorship;

namespace {

bool SameDeal(const Sponsorship& a, const Sponsorship& b) {
    return a.id == b.id && a.amount == b.amount && a.expires == b.expires && a.title == b.title;
}

}  // namespace

void UISponsorshipsMenu::Reflect(Engine::TypeBuilder<UISponsorshipsMenu>& t) {
    t.Message("OnShowMenuSponsors", &UISponsorshipsMenu::OnShowMenuSponsors)
        .Message("OnBuildTable", &UISponsorshipsMenu::OnBuildTable);
}

std::vector<ScreenPath> UISponsorshipsMenu::RequiredPaths(const UISponsorshipsMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath)};
}

void UISponsorshipsMenu::Awake() {
    LookUp();
}

void UISponsorshipsMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiMyTeamMenu && startUI)
        uiMyTeamMenu = MyTeamPage(*startUI);
}

Engine::Handle<UIMyTeamMenu> UISponsorshipsMenu::MyTeamPage(GameUI& startUI) {
    Engine::GameObject* page = startUI.GetMenu("MyTeam");
    return page != nullptr ? page->GetComponent<UIMyTeamMenu>() : Engine::Handle<UIMyTeamMenu>();
}

std::string UISponsorshipsMenu::EuroText(long long amount) {
    return "€" + Engine::NumberFormat::Format(static_cast<double>(amount), "N0");
}

void UISponsorshipsMenu::OnShowMenuSponsors() {
    LookUp();
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    team = campaign != nullptr ? campaign->team() : nullptr;
    if (auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->SortBy("name", TableSortMode::Unspecified);
}

std::string UISponsorshipsMenu::SponsorName(const Sponsorship& sponsorship) {
    const auto sponsor = sponsorship.Sponsor();
    return sponsor ? sponsor->name : sponsorship.id;
}

std::string UISponsorshipsMenu::RemoveQuestion(const Sponsorship& sponsorship) {
    return "Are you sure you want to terminate the sponsorship deal with " +
           SponsorName(sponsorship) + "? Amount due: " + EuroText(sponsorship.TerminationFee()) +
           ".";
}

std::vector<Sponsorship> UISponsorshipsMenu::Sorted(std::vector<Sponsorship> items,
                                                    const TableBuildInfo& info) {
    std::function<bool(const Sponsorship&, const Sponsorship&)> less;
    if (info.sortBy == "name") {
        // Names are looked up once, not in every comparison.
        std::vector<std::pair<std::string, Sponsorship>> named;
        for (Sponsorship& item : items)
            named.emplace_back(SponsorName(item), std::move(item));
        const bool ascending = info.ascending;
        std::sort(named.begin(), named.end(), [ascending](const auto& a, const auto& b) {
            const int order = TableRows::CompareText(a.first, b.first);
            return ascending ? order < 0 : order > 0;
        });
        items.clear();
        for (auto& [name, item] : named)
            items.push_back(std::move(item));
        return items;
    }
    if (info.sortBy == "amount")
        less = [](const Sponsorship& a, const Sponsorship& b) { return a.amount < b.amount; };
    else if (info.sortBy == "expires")
        less = [](const Sponsorship& a, const Sponsorship& b) { return a.expires < b.expires; };
    else
        return items;
    const bool ascending = info.ascending;
    std::sort(items.begin(), items.end(), [&](const Sponsorship& a, const Sponsorship& b) {
        return ascending ? less(a, b) : less(b, a);
    });
    return items;
}

void UISponsorshipsMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    std::vector<Sponsorship> items;
    if (team)
        items = Sorted(team->sponsorships, info);
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr) {
        Engine::Log::Error("Sponsorships {} has no list at {}", transform->Path(), ListPath);
        return;
    }
    const Engine::Handle<UISponsorshipsMenu> self = SelfAs<UISponsorshipsMenu>();
    list->Build<Sponsorship>(
        items, [](const Sponsorship&) {},
        [self](const Sponsorship& item, Engine::GameObject& row, int position) {
            if (UISponsorshipsMenu* screen = self.Get())
                screen->DecorateRow(item, row, position);
        });
}

void UISponsorshipsMenu::DecorateRow(const Sponsorship& sponsorship, Engine::GameObject& row,
                                     int position) {
    using TableRows::ComponentAt;
    TableRows::StripeRow(row, position);
    const std::string name = SponsorName(sponsorship);
    TableRows::SetTextAt(row, "Name", name);
    TableRows::SetTextAt(row, "Amount", EuroText(sponsorship.amount));
    TableRows::SetTextAt(row, "Expires", sponsorship.expires.ToString("d"));
    if (auto* logo = ComponentAt<Engine::Image>(row, "Image"))
        SponsorLogo::Show(*logo, name);
    if (auto* remove = ComponentAt<Engine::Button>(row, "ButtonRemove")) {
        const Engine::Handle<UISponsorshipsMenu> self = SelfAs<UISponsorshipsMenu>();
        remove->onClick.RemoveAllListeners();
        remove->onClick.AddListener([self, sponsorship] {
            UISponsorshipsMenu* screen = self.Get();
            GameUI* global = screen != nullptr ? screen->ui.Get() : nullptr;
            if (global == nullptr)
                return;
            global->Click();
            global->Confirm(RemoveQuestion(sponsorship), [self, sponsorship] {
                if (UISponsorshipsMenu* confirmed = self.Get())
                    confirmed->SackSponsorship(sponsorship);
            });
        });
    }
    if (const auto* table = ComponentAt<UITable>(*gameObject, TablePath))
        table->FormatRow(row);
}

void UISponsorshipsMenu::SackSponsorship(const Sponsorship& sponsorship) {
    LookUp();
    if (!team)
        return;
    auto live = std::find_if(team->sponsorships.begin(), team->sponsorships.end(),
                             [&](const Sponsorship& s) { return SameDeal(s, sponsorship); });
    if (live == team->sponsorships.end())
        return;
    const std::string name = SponsorName(*live);
    team->TransactKredos(Kelm::ClampToInt(-static_cast<long long>(live->TerminationFee())),
                         Kelm::KredoTransactionReference::TerminationFee);
    team->RemoveSponsorship(*live);
    if (Vendor* store = vendor.Get())
        store->SaveTeam(team, true);
    if (GameUI* start = startUI.Get())
        ShowOnMyTeamPage(*start, uiMyTeamMenu.Get());
    if (Engine::Transform* parent = transform->Parent()) {
        if (auto* holder = parent->gameObject->GetComponent<GameUI>().Get())
            holder->ShowMenu("Sponsors");
    }
    if (GameUI* global = ui.Get())
        global->Notice("Contract with " + name + " terminated.");
}

void UISponsorshipsMenu::ShowOnMyTeamPage(GameUI& startUI, UIMyTeamMenu* myTeam) {
    // The sponsors screen replaced the page; once it closes, the page must come back or the
    // start interface shows nothing.
    if (startUI.GetCurrentPrimaryMenu() != "MyTeam")
        startUI.ShowMenu("MyTeam");
    if (myTeam != nullptr)
        myTeam->Refresh();
    Engine::GameObject* page = startUI.GetMenu("MyTeam");
    if (page == nullptr)
        return;
    if (Engine::Transform* pageTabs = page->transform.Find(UIMyTeamMenu::TabsPath)) {
        if (auto* container = pageTabs->gameObject->GetComponent<GameUI>().Get();
            container != nullptr && container->GetCurrentPrimaryMenu() != "Finances")
            container->ShowMenu("Finances");
    }
    Engine::Transform* tabs = page->transform.Find(FinanceTabsPath);
    if (tabs == nullptr)
        return;
    if (auto* container = tabs->gameObject->GetComponent<GameUI>().Get())
        container->ShowMenu("Sponsors");
}

TAVRIN_REGISTER_COMPONENT(UISponsorshipsMenu);
TAVRIN_SCREEN_CONTRACT(UISponsorshipsMenu);
