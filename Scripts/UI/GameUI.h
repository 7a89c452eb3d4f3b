#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"

using OnConfirmDelegate = std::function<void()>;

// A menu container with its dialogs. Until the menu framework exists the dialogs only log:
// a notice logs its message, a confirmation logs its question and keeps its callbacks
// without answering, so nothing is ever confirmed on the player's behalf.
class GameUI : public Engine::Component {
    TAVRIN_COMPONENT(GameUI, Engine::Component)
public:
    // The global container (the data store's mainGameUI).
    static GameUI* Instance();

    void Notice(const std::string& message);
    void Confirm(const std::string& message, OnConfirmDelegate onConfirm,
                 std::function<void()> onDeny = {});
    void HideLoading();

    // The callbacks of the last Confirm, replaced by the next one.
    OnConfirmDelegate onConfirmDelegate;
    std::function<void()> onDenyDelegate;
};
