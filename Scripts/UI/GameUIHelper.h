#pragma once

#include <string>

#include "Scripts/UI/GameUI.h"

// The sync indicator: the menu "Sync" of the container on the same object.
class GameUIHelper : public Engine::Component {
    TAVRIN_COMPONENT(GameUIHelper, Engine::Component)
public:
    static std::vector<ScreenPath> RequiredPaths(const GameUIHelper& helper);
    static GameUIHelper* Instance() { return instance.Get(); }

    Engine::Handle<GameUI> ui;
    Engine::Handle<Engine::GameObject> syncMenu;
    Engine::Handle<Engine::UIAnimation> syncProgAnim;
    Engine::Handle<Engine::Text> syncText;
    Engine::Handle<Engine::GameObject> syncProgBar;

    void ShowSyncUI(const std::string& message, bool withAnimation);
    void UpdateSyncMessage(const std::string& message);
    void UpdateSyncProgress(float prog);
    void HideSyncUI();

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }
    void Start() override;

private:
    static inline Engine::Handle<GameUIHelper> instance;
    static constexpr const char* ProgressPath = "Sync/Panel/ProgressContainer/Progress";
    static constexpr const char* MessagePath = "Sync/Panel/Message";
    Engine::Routine HideAfterASecond();
};
