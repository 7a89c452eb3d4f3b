#pragma once

#include <string>
#include <vector>

#include "engine/Engine.h"

// Writes the show and hide messages it receives into a shared journal as "label.Message".
class MenuRecorder : public Engine::Component {
    TAVRIN_COMPONENT(MenuRecorder, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<MenuRecorder>& t);
    static inline std::vector<std::string>* journal = nullptr;
    std::string label = "r";

// clang-format off
#define TAVRIN_MENU_MESSAGES(X) \
    X(OnShowMenu) \
    X(OnShowMenuA) X(OnHideMenuA) X(OnShowMenuB) X(OnHideMenuB) \
    X(OnShowMenuHover) X(OnHideMenuHover) X(OnShowMenuLoading) X(OnHideMenuLoading) \
    X(OnHideMenuLoadingMini) X(OnHideMenuAssetBundle)
    // clang-format on
#define TAVRIN_MENU_HANDLER(Name) \
    void Name() {                 \
        Note(#Name);              \
    }
    TAVRIN_MENU_MESSAGES(TAVRIN_MENU_HANDLER)
#undef TAVRIN_MENU_HANDLER
    // The messages of the menu "Panels/Deep" carry its path.
    void OnShowMenuPanelsDeep() {
        Note("OnShowMenuPanels/Deep");
    }
    void OnHideMenuPanelsDeep() {
        Note("OnHideMenuPanels/Deep");
    }

private:
    void Note(const char* message) {
        if (journal != nullptr)
            journal->push_back(label + "." + message);
    }
};
