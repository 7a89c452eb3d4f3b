#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

namespace Kelm {
struct OnlinePlayer;
}

// One row of the multiplayer dashboard's events list: the event's entrants, whether the
// player has entered it, and the Enter and Join buttons, kept up to date every frame. The
// count follows the player's own entry at once, before the server's lists change.
class UIOnlineEventItem : public Engine::Component {
    TAVRIN_COMPONENT(UIOnlineEventItem, Engine::Component)
public:
    static constexpr const char* EnterButtonPath = "ButtonEnter";
    static constexpr const char* JoinButtonPath = "ButtonJoin";
    static constexpr const char* EntrantsPath = "Entrants";
    static constexpr const char* EnteredLabelPath = "EnteredLabel";
    static constexpr const char* NoContentNotice =
        "Essential content must be downloaded before playing";

    Engine::Handle<Engine::Button> buttonEnter;
    Engine::Handle<Engine::Button> buttonJoin;
    std::shared_ptr<Kelm::OnlineEvent> onlineEvent;
    // The last state shown, forgotten when the row gets another event.
    std::optional<bool> lastEntered;
    std::optional<bool> lastJoinAvail;

    // Stores the event, hooks the buttons and fills the row at once.
    void SetOnlineEvent(const Kelm::OnlineEvent& event);

    const Kelm::OnlinePlayer* MyOnlinePlayer() const;
    bool entered() const;
    // Join opens once the event's join window has (less than two hours to the start).
    bool joinAvail() const;
    // The event's entrants with the player's own entry as it stands now.
    std::vector<int> Entries() const;

    void EnterTap();
    void JoinTap();

protected:
    void Start() override;
    void Update() override;

private:
    void HookButtons();
    void Refresh();
};
