#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

namespace Kelm {
class Cron;
}
class GameUI;
class SyncUserData;
class Vendor;
class World;
namespace Engine {
class Camera;
}

// The start interface of the menu scene: runs the start-up sequence, shows the splash, lets
// the player pick a saved account or log in with e-mail and password against the web
// service (offline with a saved account when the service can't be reached), and after a
// login makes the account the current player, loads its data and opens "Dashboard".
class UIStart : public Engine::Component {
    TAVRIN_COMPONENT(UIStart, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIStart>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIStart& screen);
    static UIStart* Instance() { return instance.Get(); }

    static constexpr const char* AccountsPath = "Login/Panel/Accounts";
    static constexpr const char* EmailPath = "LoginNew/Panel/Email";
    static constexpr const char* PasswordPath = "LoginNew/Panel/Password";
    static constexpr const char* BackButtonPath = "Start/Panel/ButtonBack";
    static constexpr float LoginTimeout = 10.0f;

    Engine::Handle<Vendor> vendor;
    Engine::Handle<World> world;
    Engine::Handle<GameUI> ui;
    Engine::Handle<SyncUserData> sync;
    Engine::Handle<Kelm::Cron> cron;
    std::shared_ptr<Kelm::PlayerData> submitLoginSavedPlayerData;
    bool inGame = false;
    // The running login request's "email" and "auth"; a typed password stays only until
    // the request is built.
    std::map<std::string, std::string> login;
    Engine::Handle<Engine::Canvas> canvas;
    Engine::Handle<Engine::Camera> uiCamera;
    Engine::Handle<Engine::CanvasGroup> blackoutCg;
    Engine::Handle<Engine::CanvasGroup> splashCg;
    Engine::Handle<Engine::Image> backgroundOverlay;
    Engine::Handle<Engine::Text> versionText;
    // Opens a web page; the device's browser unless a test sets its own.
    std::function<bool(const std::string& url)> openUrl;

    // The front-end container on the same object; nullptr without one.
    GameUI* UI() const;
    GameUI* StartUI();

    void StartGameFromSplashTap();
    void StartGameFromSplash();
    void ShowReturnLoginTap();
    void ShowReturnLogin();
    void ShowLogin();
    void ToAltAccountScreen();
    void SubmitLoginNewTap();
    void SubmitLoginNew();
    void SubmitLoginSaved(std::shared_ptr<Kelm::PlayerData> playerData);
    void SubmitLogin();
    void OnLoginComplete(bool result, std::int64_t responseCode, const std::string& data);
    void BuildSavedPlayers();
    void OpenAccountSettingsTap();
    void ForgotPasswordTap();
    void MultiplayerAccountTap();
    void ShowBackground();
    void HideBackground();
    void QuitOutOfGameTap();
    void Logout();
    void LogoutTap();
    void ShowTip(const std::string& message);
    void ShowTipTap(const std::string& message);
    void ShowSettingsTap();
    void ShowOriginMenu();
    void ShowSplash();

    // The web site's pages named in notices.
    static std::string HelpAddress();
    static std::string JoinAddress();
    // Opens a page of the web service ("/account") in the browser; when no browser can be
    // started, a notice gives the address to open by hand.
    void OpenPage(const std::string& page) const;
    static constexpr const char* NoBrowserText =
        "No web browser could be opened. Please open this address in your browser: ";

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Engine::Routine StartUp();
    Engine::Routine QuitAfterNotice();
    void OnLoginSynced(int userId, const std::string& auth, bool result,
                       const std::optional<std::string>& error);
    // The common end of a login: the current player, its data, the career clock, "Dashboard".
    void Proceed(std::shared_ptr<Kelm::PlayerData> account, const std::string& auth);
    void OfflineFallback();
    void Notice(const std::string& message) const;
    void HideLoading() const;
    void Click() const;
    Engine::InputField* Field(const char* path) const;
    void Quit();
    Engine::CanvasGroup* BackgroundGroup() const;

    static inline Engine::Handle<UIStart> instance;
    Engine::Handle<GameUI> startUI;
    Engine::RoutineHandle startUp;
};
