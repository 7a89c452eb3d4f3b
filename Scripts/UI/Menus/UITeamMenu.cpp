#include "Scripts/UI/Menus/UITeamMenu.h"

TAVRIN_REGISTER_COMPONENT(UITeamMenu);
