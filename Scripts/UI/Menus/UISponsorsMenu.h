#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Sponsor.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Tuner.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "Scripts/UI/TableBuildInfo.h"
#include "engine/Core/RandomSource.h"
#include "engine/Curves/AnimationCurve.h"
#include "engine/Engine.h"

class UIMyTeamMenu;
class Vendor;

// The menu "Sponsors": every sponsor of the career in a sortable table. Tapping one asks it
// for a deal for the career team; after a random wait behind the small loading notice it
// refuses or offers an amount for some years, possibly as title sponsor. Accepting adds the
// sponsorship, pays the whole offer in at once and, for a title sponsor, puts its name in
// front of the team's name. One request is answered at a time.
class UISponsorsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UISponsorsMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISponsorsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UISponsorsMenu& screen);

    static constexpr const char* TablePath = "Panel/Table";
    static constexpr const char* ListPath = "Panel/SponsorsList";
    static constexpr int MaxSponsorships = 5;
    static constexpr int ExclusiveFrom = 3;  // sponsorships from which big budgets hold back
    static constexpr int TitleBelow = 2;     // sponsorships below which an offer is for the title
    static constexpr float MinChance = 0.25f;
    static constexpr const char* PendingNotice = "A deal request is already waiting for an answer.";

    // One request, from the tap to the answer.
    struct DealRequest {
        std::shared_ptr<Kelm::Sponsor> sponsor;
        float teamValue = 0;  // fixed before the wait
        bool titleSponsor = false;
        int offerYears = 0;     // 1 to 5
        int possibleOffer = 0;  // the whole offer: the rounded yearly amount times the years
        float chance = 0;
        int available = 0;  // the sponsor's budget left when the answer came
    };
    enum class DealAnswer { Offer, TooManySponsors, NotInterested, WantsExclusivity };

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    Engine::Handle<UIMyTeamMenu> uiMyTeamMenu;
    // The source of the answer's wait; the game's source when unset.
    std::shared_ptr<Engine::RandomSource> random;

    // Always the career team (none without a career).
    static std::shared_ptr<Kelm::Team> team();

    void OnShowMenuSponsors();
    void OnBuildTable(const TableBuildInfo& info);
    // The row's action: refuses a sponsor the team already has, else asks before requesting.
    void TapSponsor(const std::shared_ptr<Kelm::Sponsor>& sponsor);
    // The request routine for the sponsor; clears the pending request once answered.
    Engine::Routine StartRequestDeal(std::shared_ptr<Kelm::Sponsor> sponsor);
    // Starts a request without the question; false (and a notice) while another is pending
    // or without a career team.
    bool RequestDeal(const std::shared_ptr<Kelm::Sponsor>& sponsor);
    void AcceptOffer(const Kelm::Sponsor& sponsor, int offer, int years, bool isTitleSponsor);
    bool IsRequestPending() const { return pending; }

    // The sponsors in the order the table shows them.
    static std::vector<std::shared_ptr<Kelm::Sponsor>> Sorted(
        std::vector<std::shared_ptr<Kelm::Sponsor>> sponsors, const TableBuildInfo& info);
    // How much a deal with the team is worth to a sponsor, from its season points on the
    // curve and its wins this season.
    static float TeamValue(const Kelm::Team& team, const Engine::AnimationCurve& curve);
    // Fills the request's chance, years and offer from the team and sponsor as they are now
    // and gives the answer.
    static DealAnswer Decide(const Kelm::Team& team, DealRequest& request,
                             const Kelm::Tuner& tuner);
    // The text after the sponsor's name in a refusal; empty for an offer.
    static std::string RefusalText(DealAnswer answer);
    static std::string OfferQuestion(const DealRequest& request);

protected:
    void Awake() override;

private:
    void LookUp();
    Engine::RandomSource& Random() const;
    void DecorateRow(const Kelm::Sponsor& sponsor, Engine::GameObject& row, int position) const;
    void Answer(const DealRequest& request, DealAnswer answer);

    bool pending = false;
};
