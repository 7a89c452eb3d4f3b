#include "Scripts/Presentation/Car.h"

TAVRIN_REGISTER_COMPONENT(Car);
