#include "Scripts/Presentation/Moto.h"

TAVRIN_REGISTER_COMPONENT(Moto);
