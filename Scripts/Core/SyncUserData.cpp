#include "Scripts/Core/SyncUserData.h"

void SyncUserData::Sync(std::function<void(bool)> onComplete) {
    ++syncRequests;
    Engine::Log::Warning("Cloud sync is not available yet; the changed files stay local");
    if (onComplete) {
        onComplete(false);
    }
}

TAVRIN_REGISTER_COMPONENT(SyncUserData);
