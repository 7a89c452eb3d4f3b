#pragma once

#include <string>

#include "engine/Engine.h"

// The panel that shows a cloud sync or a download at work: a message and a progress bar. The
// interface implements it; the sync and the downloads reach it through Instance().
class SyncIndicator : public Engine::Component {
    TAVRIN_COMPONENT(SyncIndicator, Engine::Component)
public:
    static SyncIndicator* Instance() { return instance.Get(); }

    virtual void ShowSyncUI(const std::string& message, bool withAnimation) = 0;
    virtual void UpdateSyncMessage(const std::string& message) = 0;
    virtual void UpdateSyncProgress(float prog) = 0;
    virtual void HideSyncUI() = 0;

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<SyncIndicator> instance;
};
