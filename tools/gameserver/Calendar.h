#pragma once

#include <vector>

#include "Scripts/Content/Multiplayer/OnlineEvent.h"

namespace GameServer {

// The small calendar a fresh data folder starts with: an event on each test map, each
// starting a while after the server does, so it can be joined at once.
std::vector<Kelm::OnlineEvent> SeedCalendar(long long nowUnixSeconds);

}  // namespace GameServer
