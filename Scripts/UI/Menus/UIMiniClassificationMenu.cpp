#include "Scripts/UI/Menus/UIMiniClassificationMenu.h"

TAVRIN_REGISTER_COMPONENT(UIMiniClassificationMenu);
