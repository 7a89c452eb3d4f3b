#pragma once

#include "engine/Engine.h"

// The career dashboard. So far it holds the request flag the career clock sets: open the
// fitness-and-fatigue report when the dashboard is next shown.
class UIDashboardCampaign : public Engine::Component {
    TAVRIN_COMPONENT(UIDashboardCampaign, Engine::Component)
public:
    static UIDashboardCampaign* Instance() { return instance.Get(); }
    bool ShowFFMenu = false;

protected:
    void Awake() override;

private:
    static inline Engine::Handle<UIDashboardCampaign> instance;
};
