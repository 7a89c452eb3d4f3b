#include "Scripts/World/World.h"

TAVRIN_REGISTER_COMPONENT(World);
