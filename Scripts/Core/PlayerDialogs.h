#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"

// How the data store, the cloud sync and the content downloads speak to the player: notices,
// confirmations and the loading panels. The menu container implements it; the store holds the
// one the base scene gives it, so nothing below the screens needs to know them.
class PlayerDialogs : public Engine::Component {
    TAVRIN_COMPONENT(PlayerDialogs, Engine::Component)
public:
    // The main menu container's dialogs (the store's mainGameUI); null without one.
    static PlayerDialogs* Main();

    virtual void Notice(const std::string& message) = 0;
    virtual void Confirm(const std::string& message, std::function<void()> onConfirm,
                         std::function<void()> onDeny = {}) = 0;
    virtual void Loading(const std::string& message) = 0;
    virtual void HideLoading() = 0;
    virtual void LoadingMini(const std::string& message) = 0;
    virtual void LoadingMiniDelayed(const std::string& message, float delay) = 0;
    virtual void HideLoadingMini() = 0;
};
