#include "Scripts/UI/UINametag.h"

TAVRIN_REGISTER_COMPONENT(UINametag);
