#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"

namespace GameServer {

// Everything the servers keep between runs: online profiles, the event calendar and its
// entries. One interface, so a shared database can take the place of the local file.
class OnlineStorage {
public:
    virtual ~OnlineStorage() = default;

    virtual std::optional<Kelm::OnlinePlayer> LoadProfile(int userId) = 0;
    virtual void SaveProfile(const Kelm::OnlinePlayer& profile) = 0;

    virtual std::vector<Kelm::OnlineEvent> Events() = 0;
    virtual std::optional<Kelm::OnlineEvent> FindEvent(int eventId) = 0;
    // Adds the event when the calendar has no event of its id.
    virtual void AddEventIfMissing(const Kelm::OnlineEvent& event) = 0;

    // Enters or withdraws the user; returns whether the user is now entered.
    virtual bool ToggleEntry(int eventId, int userId) = 0;
    virtual std::vector<int> EntriesOf(int userId) = 0;
    virtual std::vector<int> EntrantsOf(int eventId) = 0;
};

}  // namespace GameServer
