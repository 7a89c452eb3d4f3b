#include "Scripts/UI/Menus/UIDashboardCampaign.h"

#include "engine/Core/Singleton.h"

void UIDashboardCampaign::Awake() {
    Engine::ClaimSingleton(instance, *this);
}

TAVRIN_REGISTER_COMPONENT(UIDashboardCampaign);
