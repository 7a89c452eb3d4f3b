#include "Scripts/UI/Menus/UIIngameRidersMenu.h"

TAVRIN_REGISTER_COMPONENT(UIIngameRidersMenu);
