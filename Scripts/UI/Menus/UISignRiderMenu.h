#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Core/RandomSource.h"
#include "engine/Engine.h"

class Vendor;
class World;

// The menu "SignRider": the player offers a contract to a rider for the team being edited.
// The screen opens with an offer drawn around the rider's market values; after a
// confirmation the rider answers after a random wait behind the small loading notice. An
// accepted offer is shown on the menu "CompleteContract", where paying it moves the money,
// signs the rider, withdraws him from his future races and saves the records.
class UISignRiderMenu : public Engine::Component {
    TAVRIN_COMPONENT(UISignRiderMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISignRiderMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UISignRiderMenu& screen);

    static constexpr float salaryIncreaseStep = 1000;
    static constexpr float increaseRate = 0.12f;
    // Offers at or above this are refused.
    static constexpr float MaxOffer = 100000000;
    // Contract lengths are whole years; the end date must stay a date the records can hold.
    static constexpr int MaxContractYears = 20;
    static constexpr const char* ConfirmText =
        "CAUTION: By pressing Yes you are bound to the contract If the rider accepts your offer. "
        "Are you sure you want to proceed?";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    std::shared_ptr<Kelm::Team> team;
    std::shared_ptr<Kelm::Rider> rider;
    std::optional<Kelm::RiderContract> riderContract;
    Engine::Handle<Engine::GameObject> listenerGob;
    float lastSalaryIncrease = 0, lastTransIncrease = 0;
    float lastSalaryPress = 0, lastTransPress = 0;
    int salaryIncrease = 0, transIncrease = 0;
    // The source of the offer factors and the answer's wait; the game's source when unset.
    std::shared_ptr<Engine::RandomSource> random;

    void ShowSignRiderMenu(std::shared_ptr<Kelm::Rider> shown, Engine::GameObject* listener);
    void OnShowMenuSignRider();
    void SalaryIncreaseDown(int o);
    void TransIncreaseDown(int o);
    void SalaryIncreaseUp();
    void TransIncreaseUp();
    void SalaryOffset(float mult);
    void TransferOffset(float mult);
    void ShowRiderCardTap();
    void AttemptSign();
    void ShowCompleteContract();
    void SignAndPay();
    void BuildResults();
    // Whether an offer is waiting for the rider's answer.
    bool IsNegotiating() const { return negotiating; }

protected:
    void Start() override;
    void Update() override;

private:
    void LookUp();
    Engine::GameObject& Root() const { return *gameObject; }
    Engine::RandomSource& Random() const;
    void FillDetails();
    // One press of a step button (held: repeated) on the "Offer" field at the path.
    void StepHeld(int direction, float& pressTime, float& lastStep, const char* path);
    void Step(const char* path, float mult);
    Engine::Routine Attempt(float offerTransfer, float offerSalary, double offerYears);
    // The notice that refuses the typed offer, or nothing when it can be sent.
    std::optional<std::string> ReadOffer(float& transfer, float& salary, double& years) const;
    // Takes the signed rider out of the races still to come; returns how many.
    int WithdrawFromFutureRaces(const Kelm::Rider& signed_);

    bool negotiating = false;
};
