/*
 * Makes the recorder's label and handlers reachable by name. The header's message list drives the
 * registration; names with a slash are no C++ identifiers and are added by hand.
 */
#include "ui/MenuRecorder.h"

void MenuRecorder::Reflect(Engine::TypeBuilder<MenuRecorder>& t) {
    t.Field("label", &MenuRecorder::label);
#define TAVRIN_MENU_REGISTER(Name) t.Message(#Name, &MenuRecorder::Name);
    TAVRIN_MENU_MESSAGES(TAVRIN_MENU_REGISTER)
#undef TAVRIN_MENU_REGISTER
    t.Message("OnShowMenuPanels/Deep", &MenuRecorder::OnShowMenuPanelsDeep);
    t.Message("OnHideMenuPanels/Deep", &MenuRecorder::OnHideMenuPanelsDeep);
}

TAVRIN_REGISTER_COMPONENT(MenuRecorder);
