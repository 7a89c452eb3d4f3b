#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

class UIStart;
class Vendor;

// The player profile on the menu "Profile": shows the account, opens the web site's account
// editor, forgets the account on this device or deletes it on the web service.
class UIProfileMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIProfileMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIProfileMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIProfileMenu& screen);
    static UIProfileMenu* Instance() { return instance.Get(); }

    Engine::Handle<GameUI> ui;
    Engine::Handle<Vendor> vendor;
    Engine::Handle<UIStart> uiStart;

    std::shared_ptr<Kelm::PlayerData> playerData() const;

    void OnShowMenuProfile();
    void EditProfileTap();
    void ForgetProfileTap();
    void ForgetProfile();
    void DeleteProfileTap();

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }
    void Start() override;

private:
    void LookUp();
    // The global container after the click sound; nullptr without one.
    GameUI* ClickedDialogs();
    void DeleteAccount(const std::string& password);
    void OnDeleteReply(bool result, std::int64_t status);
    void WriteText(const char* path, const std::string& text) const;

    static inline Engine::Handle<UIProfileMenu> instance;
};
