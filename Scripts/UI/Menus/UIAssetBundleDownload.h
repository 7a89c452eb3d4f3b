#pragma once

#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// The download screen of the menu "AssetBundle": the running bundle download with its
// progress and status, and the essential-content panel with its retry button while the
// player has refused the download.
class UIAssetBundleDownload : public Engine::Component {
    TAVRIN_COMPONENT(UIAssetBundleDownload, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIAssetBundleDownload>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIAssetBundleDownload& screen);

    static constexpr const char* MenuName = "AssetBundle";

    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<Engine::Text> titleText;
    Engine::Handle<Engine::Text> bundleNameText;
    Engine::Handle<Engine::Text> sizeDText;
    Engine::Handle<Engine::Text> sizeTText;
    Engine::Handle<Engine::Text> versionText;
    Engine::Handle<Engine::Text> statusText;
    Engine::Handle<Engine::RectTransform> progressParent;
    Engine::Handle<Engine::RectTransform> progressBar;
    Engine::Handle<Engine::CanvasGroup> essentialContentCg;  // set by the layout

    // The retry button of the essential-content panel.
    void RetryButtonPressed();

protected:
    void Start() override;
    void Update() override;
};
