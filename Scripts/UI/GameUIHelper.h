/*
 * Declares the sync indicator that is drawn with a GameUI menu. Callers use the SyncIndicator
 * interface, whose four operations are overridden here.
 */
#pragma once

#include <string>

#include "Scripts/Core/SyncIndicator.h"
#include "Scripts/UI/GameUI.h"

// The sync indicator: the menu "Sync" of the container on the same object.
class GameUIHelper : public SyncIndicator {
    TAVRIN_COMPONENT(GameUIHelper, SyncIndicator)
public:
    static std::vector<ScreenPath> RequiredPaths(const GameUIHelper& helper);
    // Null when there is no current indicator or when it is of another class, as the cast then
    // fails.
    static GameUIHelper* Instance() {
        return dynamic_cast<GameUIHelper*>(SyncIndicator::Instance());
    }

    // Start fills these handles; one stays empty when its object is not found.
    Engine::Handle<GameUI> ui;
    Engine::Handle<Engine::GameObject> syncMenu;
    Engine::Handle<Engine::UIAnimation> syncProgAnim;
    Engine::Handle<Engine::Text> syncText;
    Engine::Handle<Engine::GameObject> syncProgBar;

    void ShowSyncUI(const std::string& message, bool withAnimation) override;
    void UpdateSyncMessage(const std::string& message) override;
    void UpdateSyncProgress(float prog) override;
    void HideSyncUI() override;

protected:
    void Start() override;

private:
    // Both paths are relative to this component's own transform.
    static constexpr const char* ProgressPath = "Sync/Panel/ProgressContainer/Progress";
    static constexpr const char* MessagePath = "Sync/Panel/Message";
    Engine::Routine HideAfterASecond();
};
