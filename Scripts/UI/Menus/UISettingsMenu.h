#pragma once

#include <string>
#include <vector>

#include "Scripts/Core/GameSetting.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

// The settings screen "Settings" of the global container: one tab per category, a row per
// setting with the control of its type. A change is stored in the profile and applied at
// once; closing saves the profile.
class UISettingsMenu : public Engine::Component {
    TAVRIN_COMPONENT(UISettingsMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UISettingsMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UISettingsMenu& screen);

    static constexpr const char* TabsPath = "Panel/Tabs";

    Engine::Handle<GameUI> tabs;

    void OnShowMenuSettings();
    void OnShowMenuGameplay();
    void OnShowMenuControls();
    void OnShowMenuGraphics();
    void OnShowMenuSound();
    void BuildItems(GameSettingCategory category);
    void SaveAndCloseTap();

    // The player's new value of a setting: stored in the profile (not yet saved) when a
    // player is signed in, then applied.
    static void ChangeSetting(const GameSetting& setting, const SettingValue& value);
    // A typed slider value: the whole text a finite number inside the setting's range.
    static std::optional<float> ParseTypedValue(const GameSetting& setting,
                                                const std::string& text);

protected:
    void Awake() override;

private:
    void DecorateRow(const GameSetting& setting, Engine::GameObject& row);
    void Notice(const std::string& message) const;
};
