#pragma once

#include "engine/Engine.h"

class GameSpline;

// STAND-IN for a rider's motion along the route: the spline it is on and its base cadence,
// as the session and the rider root object use them. The rider motion replaces it.
class RiderController : public Engine::Component {
    TAVRIN_COMPONENT(RiderController, Engine::Component)
public:
    Engine::Handle<GameSpline> currentSpline;
    float baseCadence = 90;  // rpm
};
