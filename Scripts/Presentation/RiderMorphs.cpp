#include "Scripts/Presentation/RiderMorphs.h"

TAVRIN_REGISTER_COMPONENT(RiderMorphs);
