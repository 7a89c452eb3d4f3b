#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Scripts/Core/PlayerDialogs.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// The menu container as the world sees it: menus shown and hidden by name, the standard
// dialogs, and the canvas groups of panels that are not menus. The interface implements it,
// so the world, the riders and the cameras never include a screen.
class MenuScreens : public PlayerDialogs {
    TAVRIN_COMPONENT(MenuScreens, PlayerDialogs)
public:
    // The main menu container (the store's mainGameUI); null without one.
    static MenuScreens* Main();

    virtual Engine::GameObject* GetMenu(std::string_view name) const = 0;
    virtual void ShowMenu(const std::string& name, bool shouldBroadcast = true) = 0;
    virtual void HideMenu(const std::string& name) = 0;
    virtual void HideMenuImmediate(const std::string& name, bool shouldBroadcast = true) = 0;
    virtual void HideAllMenus(bool immediate) = 0;
    virtual void HideLoadingDelayed(float delay) = 0;
    virtual void Input(const std::string& message, const std::string& placeholder,
                       std::function<void(const std::string&)> onConfirm) = 0;
    // The interface's click sound.
    virtual void Click() = 0;

    // Canvas groups of panels that are not menus.
    static void ShowCanvasGroup(Engine::CanvasGroup& canvasGroup, bool blocks);
    static void HideCanvasGroup(Engine::CanvasGroup& canvasGroup, bool blocks, float fadeLimit);
    static void ToggleCanvasGroup(Engine::CanvasGroup& canvasGroup, bool enabled, float fadeLimit);
};
