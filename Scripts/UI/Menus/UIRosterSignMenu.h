#pragma once

#include <vector>

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class UIRidersMenu;
class UITipManager;
class Vendor;

// The screen "Roster", where the player builds the edited team's roster: riders to search
// among on the left ("Panel/Riders"), the team's own riders on the right ("Panel/Roster").
// Signing and releasing run through their own screens; this one wires the tables' taps to
// the rider card, offers two one-time tips and closes.
class UIRosterSignMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRosterSignMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIRosterSignMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIRosterSignMenu& screen);
    static UIRosterSignMenu* Instance() { return instance.Get(); }

    static constexpr const char* SearchTablePath = "Panel/Riders";
    static constexpr const char* RosterTablePath = "Panel/Roster";
    static constexpr const char* SearchFieldPath = "Panel/InputFieldFilter";
    // Set once the screen has been closed: from then on closing it shows no save tip.
    static constexpr const char* ClosedTipProperty = "tip_rsmc";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<UITipManager> tipManager;
    Engine::Handle<GameUI> startUI;

    void OnShowMenuRoster();
    void OnRiderSigned();
    void CloseMenu();

    UIRidersMenu* SearchTable() const;
    UIRidersMenu* RosterTable() const;

protected:
    void Awake() override;

private:
    void LookUp();
    static inline Engine::Handle<UIRosterSignMenu> instance;
};
