#include "Scripts/Riders/RiderController.h"

TAVRIN_REGISTER_COMPONENT(RiderController);
