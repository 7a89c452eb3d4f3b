#include "Scripts/UI/Menus/UIFinancesMenu.h"

TAVRIN_REGISTER_COMPONENT(UIFinancesMenu);
