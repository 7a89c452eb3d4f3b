#pragma once

#include <string>
#include <vector>

#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

// In an online ride: a short animated notice that another player sent a thumbs-up.
class UIThumbsUpMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIThumbsUpMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIThumbsUpMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIThumbsUpMenu& screen);
    // The notice of the running game; null outside it.
    static UIThumbsUpMenu* Instance() { return instance.Get(); }

    static constexpr const char* Clip = "ThumbsUp";

    Engine::Handle<Engine::UIAnimation> animation;
    Engine::Handle<Engine::CanvasGroup> canvasGroup;
    Engine::Handle<Engine::Text> thumbsUpLabel;

    // Shows the sender's line as written (never as markup) and plays the notice from its
    // start.
    void ShowThumbsUp(const std::string& label);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void LookUp();
    static inline Engine::Handle<UIThumbsUpMenu> instance;
};
