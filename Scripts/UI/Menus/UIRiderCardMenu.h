#pragma once

#include <memory>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class Vendor;
class World;

// The read-only card of one rider on the menu "RiderCard": identity, body metrics, power
// figures and the balance of the four abilities, with an edit button that hands an editable
// rider to the rider editor.
class UIRiderCardMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRiderCardMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRiderCardMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRiderCardMenu& screen);

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> ui;
    std::shared_ptr<Kelm::Rider> rider;

    void ShowRider(std::shared_ptr<Kelm::Rider> shown);
    void OnShowMenuRiderCard();
    void EditRiderTap();
    void UpdateIdentity();
    void UpdateMetrics();
    void UpdateAbilities();

private:
    void LookUp();
};
