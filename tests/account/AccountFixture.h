#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/SyncUserData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/UIHoldSensitiveButton.h"
#include "engine/Engine.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"
#include "engine/Services/NumberFormat.h"
#include "engine/UI/UI.h"
#include "peers/WebServicePeer.h"
#include "support/FrameWait.h"
#include "support/TempDir.h"
#include "support/UITestHarness.h"

// A device's data folder and the real local web service on loopback.
struct Device {
    TempDir folder{"tavrin-device"};
    TempDir serviceData{"tavrin-service"};
    WebServicePeer service{serviceData.Path()};
};

// One run of the booted game (base and menu scenes) on a device, driven through the
// interface harness. A second run on the same device is a restart of the game.
class GameRun {
public:
    explicit GameRun(Device& device) : device(device) {
        Engine::FileSystem::SetDataFolder(device.folder.Path());
        setenv("TAVRIN_WEB_URL", device.service.BaseUrl().c_str(), 1);
        runtime = std::make_unique<Engine::Runtime>();
        runtime->Scenes().loadLatencyFrames = 0;
        harness = std::make_unique<Engine::UITestHarness>(*runtime);
        booted = GameBoot::Boot(*runtime);
        // The content pass has its own notices; these tests read the account screens' alone.
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime->Destroy(*assets);
        Settle();
    }
    ~GameRun() {
        harness.reset();
        runtime.reset();
        Engine::FileSystem::SetDataFolder(std::nullopt);
        unsetenv("TAVRIN_WEB_URL");
    }

    // Lets menu fades finish.
    void Settle(float seconds = 1.0f) { harness->AdvanceSeconds(seconds); }
    // Steps frames on the wall clock until the condition holds.
    bool Pump(const std::function<bool()>& condition, int maxMs = 20000) {
        return RunFramesOnWallClock(*runtime, condition, maxMs);
    }

    UIStart& Start() const { return *UIStart::Instance(); }
    GameUI& StartUI() const { return *UIStart::Instance()->StartUI(); }
    GameUI& Global() const { return *GameUI::Instance(); }
    Vendor& Store() const { return *Vendor::Instance(); }
    std::string Menu() const { return StartUI().GetCurrentPrimaryMenu(); }
    bool NoticeShown() const { return Global().IsMenuShowing("Notice"); }
    std::string NoticeText() const { return harness->TextOf("GameUI/Notice/Panel/Message"); }
    void CloseNotice() {
        if (NoticeShown())
            Global().HideMenuImmediate("Notice");
    }
    bool LoadingShown() const { return Global().IsMenuShowing("Loading"); }

    void Type(const std::string& path, const std::string& text) {
        harness->Get<Engine::InputField>(path).SetText(text);
    }
    // Presses a button of the layout and lets the screen change.
    void Press(const std::string& path) {
        EXPECT_TRUE(harness->Click(path)) << path;
        Settle(0.6f);
    }
    // Waits for a login or registration to end: the loading indicators gone.
    bool WaitForReply() {
        const bool done = Pump([this] {
            return !Global().IsMenuShowing("Loading") && !Global().IsMenuShowing("LoadingMini") &&
                   !Start().sync->IsRunning();
        });
        Settle(0.6f);
        return done;
    }

    // Registers through the Join screen's nine steps.
    void Register(const std::string& email, const std::string& password) {
        const std::string s = "UIStart/Join/Panel/Steps/";
        StartUI().ShowMenuImmediate("Join");
        Settle();
        Type(s + "Email/Email", email);
        Press(s + "Email/ButtonSubmit");
        Type(s + "Names/FirstName", "Ada");
        Type(s + "Names/LastName", "Lind");
        Press(s + "Names/ButtonSubmit");
        Press(s + "Gender/ButtonSubmit");
        Press(s + "Country/ButtonSkip");
        Press(s + "DateOfBirth/ButtonSkip");
        Press(s + "Weight/ButtonSkip");
        Press(s + "Height/ButtonSkip");
        Press(s + "Power/ButtonSubmit");
        Type(s + "Password/Password", password);
        Press(s + "Password/ButtonSubmit");
        WaitForReply();
    }

    // Logs in with e-mail and password on "LoginNew".
    void LogIn(const std::string& email, const std::string& password) {
        StartUI().ShowMenuImmediate("LoginNew");
        Settle();
        Type(std::string("UIStart/") + UIStart::EmailPath, email);
        Type(std::string("UIStart/") + UIStart::PasswordPath, password);
        Press("UIStart/LoginNew/Panel/ButtonSubmit");
        WaitForReply();
    }

    // The rows of the saved accounts list.
    std::vector<Engine::GameObject*> AccountRows() const {
        std::vector<Engine::GameObject*> rows;
        for (Engine::Transform* child :
             harness->Find("UIStart/Login/Panel/Accounts/Content").transform.Children())
            rows.push_back(child->gameObject);
        return rows;
    }

    Device& device;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::UITestHarness> harness;
    bool booted = false;
};

inline std::filesystem::path AccountFolder(int id) {
    return Kelm::DataManagement::GetUserDataPath(id);
}
