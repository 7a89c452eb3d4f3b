#include "Scripts/Presentation/RaceNumber.h"

TAVRIN_REGISTER_COMPONENT(RaceNumber);
