/*
 * Switches its object off in Awake when IsSteam returns false.
 */
#include "Scripts/UI/OnlyShowOnSteam.h"

void OnlyShowOnSteam::Awake() {
    if (!IsSteam())
        gameObject->SetActive(false);
}

TAVRIN_REGISTER_COMPONENT(OnlyShowOnSteam);
