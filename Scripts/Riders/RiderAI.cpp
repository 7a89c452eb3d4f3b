#include "Scripts/Riders/RiderAI.h"

TAVRIN_REGISTER_COMPONENT(RiderAI);
