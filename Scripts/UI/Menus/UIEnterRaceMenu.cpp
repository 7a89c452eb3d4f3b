#include "Scripts/UI/Menus/UIEnterRaceMenu.h"

TAVRIN_REGISTER_COMPONENT(UIEnterRaceMenu);
