#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/SyncUserData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/UI/GameUI.h"
#include "engine/Engine.h"
#include "engine/Net/HttpClient.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"
#include "peers/WebServicePeer.h"
#include "support/FrameWait.h"
#include "support/TempDir.h"
#include "web/TestDatabase.h"

struct WebReply {
    bool result = false;
    std::int64_t status = -1;
    std::string data;
    Engine::JsonNode Json() const {
        auto parsed = Engine::Json::Parse(data);
        return parsed ? parsed.Value() : Engine::JsonNode();
    }
};

// A device (a data store with its sync in a data folder of its own) and the real web
// service on loopback with a temporary data folder (and a fresh PostgreSQL database when the
// run names a server: TestDatabase). Frames follow the wall clock, as in the
// game, so a reply from the service arrives well inside the 10 s limit.
class WebTest : public ::testing::Test {
protected:
    WebTest() {
        deviceA = std::make_unique<TempDir>("tavrin-device");
        UseDevice(*deviceA);
        PointAtService();
    }
    ~WebTest() override {
        Engine::FileSystem::SetDataFolder(std::nullopt);
        unsetenv("TAVRIN_WEB_URL");
    }

    void SetUp() override {
        object = runtime.CreateObject("Game");
        sync = object->AddComponent<SyncUserData>();
        store = object->AddComponent<Vendor>();
        runtime.Step();
    }

    void PointAtService() { setenv("TAVRIN_WEB_URL", service.BaseUrl().c_str(), 1); }
    void UseDevice(const TempDir& device) { Engine::FileSystem::SetDataFolder(device.Path()); }

    // Steps frames until the condition holds (false after maxMs). The game clock stands still
    // meanwhile, so the requests' time-outs wait however slow the service is.
    bool Pump(const std::function<bool()>& condition, int maxMs = 120000) {
        return RunFramesUntilReply(runtime, condition, maxMs);
    }

    WebReply Post(const std::string& path, WebForm form) {
        auto reply = std::make_shared<std::optional<WebReply>>();
        store->StartRoutine(GameServerClient::PostURL(
            Vendor::CurrentHost() + path, std::move(form),
            [reply](bool result, std::int64_t status, std::string data) {
                *reply = WebReply{result, status, std::move(data)};
            },
            10.0f));
        EXPECT_TRUE(Pump([&] { return reply->has_value(); }));
        return reply->value_or(WebReply{});
    }

    static WebForm JoinForm(const std::string& email, const std::string& password = "secret1") {
        return {{"email", email},      {"password", password}, {"firstName", "Ada"},
                {"lastName", "Lind"},  {"gender", "Female"},   {"country", "United Kingdom"},
                {"dob", "2000/02/29"}, {"weight", "61.5"},     {"height", "170"},
                {"ftp", "3.4"}};
    }

    // Registers and logs in; returns the account id and its auth key.
    std::pair<int, std::string> Join(const std::string& email,
                                     const std::string& password = "secret1") {
        const WebReply joined = Post("/api/v1/join.php", JoinForm(email, password));
        EXPECT_EQ(joined.Json().value("success", false), true) << joined.data;
        return Login(email, password);
    }

    std::pair<int, std::string> Login(const std::string& email, const std::string& password) {
        const WebReply reply = Post(
            "/api/v1/login.php",
            {{"email", email}, {"password", password}, {"udid", "device"}, {"version", "0.1"}});
        const Engine::JsonNode body = reply.Json();
        EXPECT_TRUE(body.value("success", false)) << reply.data;
        return {body.value("userId", 0), body.value("auth", std::string())};
    }

    // Runs one sync of the account on the current device; its outcome.
    std::pair<bool, std::optional<std::string>> SyncAccount(int userId, const std::string& auth) {
        std::optional<std::pair<bool, std::optional<std::string>>> outcome;
        sync->Sync(userId, auth, [&outcome](bool result, std::optional<std::string> error) {
            outcome.emplace(result, std::move(error));
        });
        EXPECT_TRUE(Pump([&] { return outcome.has_value(); }));
        return outcome.value_or(std::make_pair(false, std::optional<std::string>("no reply")));
    }

    static std::filesystem::path FileOf(int userId, const std::string& dataset,
                                        const std::string& file) {
        return Kelm::DataManagement::GetUserDataPath(userId) / dataset / file;
    }

    TempDir serviceData{"tavrin-service"};
    std::vector<std::string> databaseArgs = TestDatabase::FreshArgs();
    WebServicePeer service{serviceData.Path(), databaseArgs};
    std::unique_ptr<TempDir> deviceA;
    Engine::Runtime runtime;
    Engine::Handle<Engine::GameObject> object;
    Engine::Handle<SyncUserData> sync;
    Engine::Handle<Vendor> store;
};
