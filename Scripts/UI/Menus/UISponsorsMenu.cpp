#include "Scripts/UI/Menus/UISponsorsMenu.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Finances.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/KredoTransactionReference.h"
#include "Scripts/Content/TextCase.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Core/Math.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIMyTeamMenu.h"
#include "Scripts/UI/Menus/UISponsorshipsMenu.h"
#include "Scripts/UI/SponsorLogo.h"
#include "Scripts/UI/TableRows.h"
#include "Scripts/UI/UIList.h"
#include "Scripts/UI/UITable.h"
#include "engine/Services/NumberFormat.h"

using Kelm::Sponsor;
using SponsorPtr = std::shared_ptr<Sponsor>;

void UISponsorsMenu::Reflect(Engine::TypeBuilder<UISponsorsMenu>& t) {
    t.Message("OnShowMenuSponsors", &UISponsorsMenu::OnShowMenuSponsors)
        .Message("OnBuildTable", &UISponsorsMenu::OnBuildTable);
}

std::vector<ScreenPath> UISponsorsMenu::RequiredPaths(const UISponsorsMenu&) {
    return {Requires<UITable>(TablePath), Requires<UIList>(ListPath)};
}

void UISponsorsMenu::Awake() {
    LookUp();
}

void UISponsorsMenu::LookUp() {
    StartScreenLinks::Fill(vendor, nullptr, startUI, ui);
    if (!uiMyTeamMenu && startUI)
        uiMyTeamMenu = UISponsorshipsMenu::MyTeamPage(*startUI);
}

Engine::RandomSource& UISponsorsMenu::Random() const {
    return random ? *random : GameRandom::Source();
}

std::shared_ptr<Kelm::Team> UISponsorsMenu::team() {
    const Kelm::Campaign* campaign = Kelm::Campaign::Instance();
    return campaign != nullptr ? campaign->team() : nullptr;
}

void UISponsorsMenu::OnShowMenuSponsors() {
    LookUp();
    if (!StartScreenLinks::CareerTeamOrRefuse(startUI.Get(), ui.Get()))
        return;
    if (auto* table = TableRows::ComponentAt<UITable>(*gameObject, TablePath))
        table->SortBy("name", TableSortMode::Unspecified);
}

// --- The table ------------------------------------------------------------------------

std::vector<SponsorPtr> UISponsorsMenu::Sorted(std::vector<SponsorPtr> sponsors,
                                               const TableBuildInfo& info) {
    using Less = bool (*)(const Sponsor&, const Sponsor&);
    Less less = nullptr;
    if (info.sortBy == "name") {
        less = [](const Sponsor& a, const Sponsor& b) {
            return TableRows::CompareText(a.name, b.name) < 0;
        };
    } else if (info.sortBy == "country") {
        less = [](const Sponsor& a, const Sponsor& b) {
            return TableRows::CompareText(a.countryCode, b.countryCode) < 0;
        };
    } else if (info.sortBy == "category") {
        less = [](const Sponsor& a, const Sponsor& b) {
            return TableRows::CompareText(a.category, b.category) < 0;
        };
    } else if (info.sortBy == "budget") {
        less = [](const Sponsor& a, const Sponsor& b) { return a.budget < b.budget; };
    }
    if (less == nullptr)
        return sponsors;
    const bool ascending = info.ascending;
    std::sort(sponsors.begin(), sponsors.end(), [&](const SponsorPtr& a, const SponsorPtr& b) {
        return ascending ? less(*a, *b) : less(*b, *a);
    });
    return sponsors;
}

void UISponsorsMenu::OnBuildTable(const TableBuildInfo& info) {
    LookUp();
    std::vector<SponsorPtr> sponsors;
    if (Vendor* store = vendor.Get()) {
        for (const auto& [id, sponsor] : store->sponsors) {
            if (sponsor)
                sponsors.push_back(sponsor);
        }
    }
    sponsors = Sorted(std::move(sponsors), info);
    UIList* list = TableRows::ComponentAt<UIList>(*gameObject, ListPath);
    if (list == nullptr) {
        Engine::Log::Error("Sponsors {} has no list at {}", transform->Path(), ListPath);
        return;
    }
    const Engine::Handle<UISponsorsMenu> self = SelfAs<UISponsorsMenu>();
    list->Build<SponsorPtr>(
        sponsors,
        [self](const SponsorPtr& sponsor) {
            if (UISponsorsMenu* screen = self.Get())
                screen->TapSponsor(sponsor);
        },
        [self](const SponsorPtr& sponsor, Engine::GameObject& row, int position) {
            if (UISponsorsMenu* screen = self.Get())
                screen->DecorateRow(*sponsor, row, position);
        });
}

void UISponsorsMenu::DecorateRow(const Sponsor& sponsor, Engine::GameObject& row,
                                 int position) const {
    using TableRows::ComponentAt;
    TableRows::StripeRow(row, position);
    TableRows::SetTextAt(row, "Name", sponsor.name);
    const Kelm::Country country = sponsor.country();
    TableRows::SetTextAt(row, "Country/Name", Kelm::ToUpperText(country.code));
    if (auto* flag = ComponentAt<Engine::Image>(row, "Country/Flag"))
        GameUI::UpdateFlag(*flag, country);
    TableRows::SetTextAt(row, "Category", sponsor.category);
    TableRows::SetTextAt(row, "Annual Budget", UISponsorshipsMenu::EuroText(sponsor.budget));
    if (auto* logo = ComponentAt<Engine::Image>(row, "Image"))
        SponsorLogo::Show(*logo, sponsor.name);
    if (auto* tick = ComponentAt<Engine::Image>(row, "Tick")) {
        const auto career = team();
        tick->SetEnabled(career && career->HasSponsor(sponsor));
    }
    if (const auto* table = ComponentAt<UITable>(*gameObject, TablePath))
        table->FormatRow(row);
}

// --- Requests ---------------------------------------------------------------------------

void UISponsorsMenu::TapSponsor(const SponsorPtr& sponsor) {
    LookUp();
    GameUI* global = ui.Get();
    if (global == nullptr || !sponsor)
        return;
    global->Click();
    const auto career = team();
    if (!career)
        return;
    if (career->HasSponsor(*sponsor)) {
        global->Notice("This team is already being sponsored by " + sponsor->name);
        return;
    }
    if (pending) {
        global->Notice(PendingNotice);
        return;
    }
    const Engine::Handle<UISponsorsMenu> self = SelfAs<UISponsorsMenu>();
    global->Confirm("Request a sponsorship deal from " + sponsor->name + "?", [self, sponsor] {
        if (UISponsorsMenu* screen = self.Get())
            screen->RequestDeal(sponsor);
    });
}

bool UISponsorsMenu::RequestDeal(const SponsorPtr& sponsor) {
    LookUp();
    if (!sponsor || !team())
        return false;
    // A second request would have its answer decided on the first one's state, or two
    // offers would be open at once: one request is answered before the next starts.
    if (pending) {
        if (GameUI* global = ui.Get())
            global->Notice(PendingNotice);
        return false;
    }
    pending = true;
    StartRoutine(StartRequestDeal(sponsor));
    return true;
}

float UISponsorsMenu::TeamValue(const Kelm::Team& team, const Engine::AnimationCurve& curve) {
    const int s = team.seasonPoints;
    const float points = static_cast<float>(s);
    const float v = curve.Evaluate(static_cast<float>(s / 7000.0));
    float value = v * 166.0f * points + points * 10.0f;
    if (const int wins = team.WinsSeason(); wins >= 1) {
        value += 1000.0f;
        value += static_cast<float>(wins) * 2500.0f;
    }
    return value;
}

UISponsorsMenu::DealAnswer UISponsorsMenu::Decide(const Kelm::Team& team, DealRequest& request,
                                                  const Kelm::Tuner& tuner) {
    const Sponsor& sponsor = *request.sponsor;
    const int count = static_cast<int>(team.sponsorships.size());
    if (count >= MaxSponsorships)
        return DealAnswer::TooManySponsors;
    const float annual = static_cast<float>(Kelm::Finances::GetSponsorshipAnnualTotals(team));
    // A sponsor without a budget has nothing to offer; dividing by it would give an infinite
    // or undefined chance.
    float chance =
        sponsor.budget > 0 ? request.teamValue / static_cast<float>(sponsor.budget) : 0.0f;
    chance *= Kelm::Math::Rcoeff(annual / tuner.offerChanceTotalMoney);
    if (!std::isfinite(chance))
        chance = 0.0f;
    request.chance = chance;
    request.titleSponsor = count < TitleBelow;
    request.available = sponsor.GetBudgetAvailable();
    const float available = static_cast<float>(request.available);
    request.offerYears =
        std::clamp(Kelm::RoundHalfEvenToInt(static_cast<double>(5.0f * chance)), 1, 5);
    const int yearly = Kelm::Math::RoundToNearest(
        Kelm::TruncateToInt(std::clamp(chance, 0.0f, 1.0f) * available * tuner.possibleOfferMult),
        100);
    request.possibleOffer = Kelm::ClampToInt(static_cast<long long>(yearly) *
                                             static_cast<long long>(request.offerYears));
    Engine::Log::Info("Avail budget: {}. Possible offer: {}. Offer chance: {}", request.available,
                      request.possibleOffer, Engine::NumberFormat::RoundTrip(chance));
    // An offer of nothing (a budget used up to the last kredo) would take a sponsorship place
    // and, as title sponsor, the team's name for no money.
    if (chance < MinChance || request.available < 0 || request.possibleOffer <= 0)
        return DealAnswer::NotInterested;
    if (count >= ExclusiveFrom && available > tuner.exclusivityThreshold)
        return DealAnswer::WantsExclusivity;
    return DealAnswer::Offer;
}

std::string UISponsorsMenu::RefusalText(DealAnswer answer) {
    switch (answer) {
        case DealAnswer::TooManySponsors:
            return " feels you have too many other sponsors already";
        case DealAnswer::NotInterested:
            return " is not interested at this time";
        case DealAnswer::WantsExclusivity:
            return " wants more exclusivity";
        case DealAnswer::Offer:
            break;
    }
    return "";
}

std::string UISponsorsMenu::OfferQuestion(const DealRequest& request) {
    return request.sponsor->name + " has offered " +
           UISponsorshipsMenu::EuroText(request.possibleOffer) + " to sponsor your team" +
           (request.titleSponsor ? " as a title sponsor" : "") + " for " +
           std::to_string(request.offerYears) + " year(s). Accept?";
}

Engine::Routine UISponsorsMenu::StartRequestDeal(SponsorPtr sponsor) {
    DealRequest request;
    request.sponsor = std::move(sponsor);
    const std::shared_ptr<Kelm::Team> asking = team();
    if (!asking || !request.sponsor) {
        pending = false;
        co_return;
    }
    static const Engine::AnimationCurve flat;
    const Kelm::Curves* curves = Kelm::Curves::Instance();
    request.teamValue = TeamValue(*asking, curves != nullptr ? curves->sponsorCurve : flat);
    Engine::Log::Info("Team value: {}", Engine::NumberFormat::RoundTrip(request.teamValue));
    if (GameUI* global = ui.Get())
        global->LoadingMini("Requesting deal");
    co_await Engine::WaitForSeconds{Random().Range(2.5f, 8.5f)};
    if (GameUI* global = ui.Get())
        global->HideLoadingMini();
    pending = false;
    const std::shared_ptr<const Kelm::Tuner> tuner = Kelm::Tuner::Instance();
    Answer(request, Decide(*asking, request, *tuner));
}

void UISponsorsMenu::Answer(const DealRequest& request, DealAnswer answer) {
    GameUI* global = ui.Get();
    if (global == nullptr)
        return;
    if (answer != DealAnswer::Offer) {
        global->Notice(request.sponsor->name + RefusalText(answer));
        return;
    }
    // The question carries its own request: its answer applies that offer whole.
    const Engine::Handle<UISponsorsMenu> self = SelfAs<UISponsorsMenu>();
    global->Confirm(OfferQuestion(request), [self, request] {
        if (UISponsorsMenu* screen = self.Get())
            screen->AcceptOffer(*request.sponsor, request.possibleOffer, request.offerYears,
                                request.titleSponsor);
    });
}

void UISponsorsMenu::AcceptOffer(const Sponsor& sponsor, int offer, int years,
                                 bool isTitleSponsor) {
    LookUp();
    const std::shared_ptr<Kelm::Team> career = team();
    GameUI* global = ui.Get();
    if (!career)
        return;
    // The same offer accepted twice, or a sponsor concluded meanwhile, pays nothing again.
    if (career->HasSponsor(sponsor)) {
        if (global != nullptr)
            global->Notice(career->name + " already has the sponsor " + sponsor.name);
        return;
    }
    if (isTitleSponsor)
        career->name = sponsor.name + " " + career->name;
    const Kelm::Sponsorship& added = career->AddSponsorship(sponsor, offer, years, isTitleSponsor);
    const Engine::DateTime expires = added.expires;
    career->TransactKredos(offer, Kelm::KredoTransactionReference::Sponsor);
    if (Vendor* store = vendor.Get())
        store->SaveTeam(career, true);
    if (GameUI* start = startUI.Get()) {
        start->HideMenu("Sponsors");
        UISponsorshipsMenu::ShowOnMyTeamPage(*start, uiMyTeamMenu.Get());
    }
    if (global != nullptr)
        global->Notice(sponsor.name + " is now sponsoring this team until " +
                       expires.ToString("d") + ". " + UISponsorshipsMenu::EuroText(offer) +
                       " has been received.");
}

TAVRIN_REGISTER_COMPONENT(UISponsorsMenu);
TAVRIN_SCREEN_CONTRACT(UISponsorsMenu);
