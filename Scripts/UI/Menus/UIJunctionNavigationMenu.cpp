/*
 * Registers the panel component with the engine; its behaviour is inline in the header.
 */
#include "Scripts/UI/Menus/UIJunctionNavigationMenu.h"

TAVRIN_REGISTER_COMPONENT(UIJunctionNavigationMenu);
