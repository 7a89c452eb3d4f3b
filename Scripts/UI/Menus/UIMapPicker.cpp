#include "Scripts/UI/Menus/UIMapPicker.h"

TAVRIN_REGISTER_COMPONENT(UIMapPicker);
