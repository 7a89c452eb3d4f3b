/*
 * Registers the in-race workout list component with the engine; its behaviour is written inline in
 * the header.
 */
#include "Scripts/UI/Menus/UIIngameWorkoutList.h"

TAVRIN_REGISTER_COMPONENT(UIIngameWorkoutList);
