#include "Scripts/UI/GameUI.h"

#include "Scripts/Core/Vendor.h"

GameUI* GameUI::Instance() {
    Vendor* vendor = Vendor::Instance();
    return vendor != nullptr ? vendor->mainGameUI.Get() : nullptr;
}

void GameUI::Notice(const std::string& message) {
    Engine::Log::Info("Notice: {}", message);
}

void GameUI::Confirm(const std::string& message, OnConfirmDelegate onConfirm,
                     std::function<void()> onDeny) {
    Engine::Log::Info("Confirm: {}", message);
    onConfirmDelegate = std::move(onConfirm);
    onDenyDelegate = std::move(onDeny);
}

void GameUI::HideLoading() {
    Engine::Log::Info("HIDE loading");
}

TAVRIN_REGISTER_COMPONENT(GameUI);
