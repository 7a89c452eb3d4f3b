#pragma once

#include <memory>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class Vendor;
class World;

// The menu "TerminateContract": releases a rider from his team. It shows what ending the
// contract costs (the fixed fee and three months of salary, less half the value of one
// rider's equipment, which the team gets back), asks for confirmation, books the net amount,
// makes the rider teamless and saves both records.
class UITerminateContractMenu : public Engine::Component {
    TAVRIN_COMPONENT(UITerminateContractMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UITerminateContractMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UITerminateContractMenu& screen);

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    std::shared_ptr<Kelm::Rider> rider;
    Engine::Handle<Engine::GameObject> listenerGob;
    double terminationFee = 0;
    double salary3months = 0;
    double equipReimbursement = 0;
    double totalDue = 0;

    void ShowTerminateContractMenu(std::shared_ptr<Kelm::Rider> released,
                                   Engine::GameObject* listener);
    void OnShowMenuTerminateContract();
    void TerminateRiderTap();

private:
    void LookUp();
    void Release();
};
