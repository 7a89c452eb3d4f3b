/*
 * Registers the marker, whose one reflected field is its route name.
 */
#include "Scripts/UI/Waypoint.h"

TAVRIN_REGISTER_COMPONENT(Waypoint);
