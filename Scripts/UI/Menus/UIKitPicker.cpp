#include "Scripts/UI/Menus/UIKitPicker.h"

TAVRIN_REGISTER_COMPONENT(UIKitPicker);
