// The sync as the game holds it: on the data store's object of the base scene, with the sync
// indicator of the global menu container.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Scripts/Core/SyncUserData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUIHelper.h"
#include "engine/Engine.h"
#include "engine/Net/HttpClient.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/FileSystem.h"
#include "engine/Services/Json.h"
#include "engine/UI/Text.h"
#include "peers/WebServicePeer.h"
#include "support/FrameWait.h"
#include "support/TempDir.h"

namespace {

class GameSceneSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::FileSystem::SetDataFolder(device.Path());
        setenv("TAVRIN_WEB_URL", service.BaseUrl().c_str(), 1);
        runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
        ASSERT_TRUE(runtime.Scenes().LoadScene("Game"));
        runtime.Step();
    }
    void TearDown() override {
        Engine::FileSystem::SetDataFolder(std::nullopt);
        unsetenv("TAVRIN_WEB_URL");
    }
    // Waits for the service's reply. Fixed frames here would run the game clock about 16
    // times faster than the wall clock, so the sync's 10 s time-out would end after well under
    // a second of a slow service.
    bool Pump(const std::function<bool()>& condition) {
        return RunFramesUntilReply(runtime, condition);
    }
    // The account is made over a client of its own, polled without frames: the game's client
    // is polled once a frame, and the service closes a connection whose request has not come
    // within 5 s, which one slow frame of the booting scene on a loaded machine can take.
    std::string Post(const std::string& path, const Engine::FormFields& form) {
        auto request = Engine::HttpRequest::PostForm(service.BaseUrl() + path, form);
        Engine::HttpClient client;
        client.Send(request);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!request->IsDone() && std::chrono::steady_clock::now() < deadline)
            client.WaitAndPoll(100);
        EXPECT_TRUE(request->Succeeded() && request->Status() == 200)
            << path << ": status " << request->Status() << " " << request->Error() << " "
            << request->Body() << "\nthe service's log:\n"
            << ReadText(serviceData.Path() / "service.log");
        return request->Body();
    }
    static std::string ReadText(const std::filesystem::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string IndicatorText() const {
        GameUIHelper* helper = GameUIHelper::Instance();
        return helper != nullptr && helper->syncText ? helper->syncText->text : "";
    }

    TempDir device{"tavrin-device"};
    TempDir serviceData{"tavrin-service"};
    WebServicePeer service{serviceData.Path()};
    Engine::Runtime runtime;
};

TEST_F(GameSceneSyncTest, TheStoresSyncShowsItsOutcomeOnTheIndicator) {
    Vendor* store = Vendor::Instance();
    ASSERT_NE(store, nullptr);
    SyncUserData* sync = store->GetSync();
    ASSERT_NE(sync, nullptr) << "the sync lives on the data store's object";
    ASSERT_NE(GameUIHelper::Instance(), nullptr);

    Post("/api/v1/join.php", {{"email", "scene@example.org"},
                              {"password", "secret1"},
                              {"firstName", "S"},
                              {"lastName", "C"},
                              {"gender", "Male"},
                              {"country", "United Kingdom"},
                              {"dob", "1999/12/31"},
                              {"weight", "70"},
                              {"height", "180"},
                              {"ftp", "3"}});
    auto login = Engine::Json::Parse(Post("/api/v1/login.php", {{"email", "scene@example.org"},
                                                                {"password", "secret1"},
                                                                {"udid", "d"},
                                                                {"version", "0.1"}}));
    ASSERT_TRUE(login);
    ASSERT_TRUE(login.Value().value("success", false)) << Engine::Json::Dump(login.Value());
    const int id = login.Value()["userId"];
    const std::string auth = login.Value()["auth"];

    std::optional<bool> done;
    sync->Sync(id, auth, [&](bool result, std::optional<std::string>) { done = result; });
    EXPECT_EQ(IndicatorText(), "Syncing");
    ASSERT_TRUE(Pump([&] { return done.has_value(); }));
    EXPECT_TRUE(*done);
    EXPECT_EQ(IndicatorText(), "Sync complete");

    done.reset();
    sync->Sync(id, "revoked-or-wrong",
               [&](bool result, std::optional<std::string>) { done = result; });
    ASSERT_TRUE(Pump([&] { return done.has_value(); }));
    EXPECT_FALSE(*done);
    EXPECT_EQ(IndicatorText(), "Sync failed");
}

}  // namespace
