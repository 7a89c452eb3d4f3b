#pragma once

#include <memory>

#include "Scripts/Content/Rider.h"
#include "engine/Engine.h"

// The read-only rider card of the menu "RiderCard". So far ShowRider keeps the rider and
// shows the menu; the card's contents come with the team screens.
class UIRiderCardMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIRiderCardMenu, Engine::Component)
public:
    std::shared_ptr<Kelm::Rider> rider;

    void ShowRider(std::shared_ptr<Kelm::Rider> shown);
};
