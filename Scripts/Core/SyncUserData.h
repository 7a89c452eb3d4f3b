#pragma once

#include <functional>

#include "engine/Engine.h"

// The cloud sync of the current player's files. The sync protocol is not built yet: a sync
// request is counted, logged as unavailable and reported as failed to its callback.
class SyncUserData : public Engine::Component {
    TAVRIN_COMPONENT(SyncUserData, Engine::Component)
public:
    void Sync(std::function<void(bool)> onComplete = {});
    int SyncRequests() const { return syncRequests; }

private:
    int syncRequests = 0;
};
