// One game client of the group ride (OnlineHub.ThreeClientsRideOneEvent): the test binary run
// again as a child process, since the game allows one client per process. It logs in, joins
// event 1, rides until it sees every rider of the group moving, writes what it sees, waits
// for the others to have seen it too, and quits. Skipped unless the group ride started it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Spline/SplineFollower.h"
#include "online_hub/ScriptedPower.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"
#include "world/BootedGame.h"
#include "world/WorldFixture.h"

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(GroupRideClient, RidesTheEventAndReportsWhatItSaw) {
    const std::string index = Setting("TAVRIN_GROUP_RIDE");
    if (index.empty())
        GTEST_SKIP() << "a client of the group ride; it runs as the group ride's child";
    const std::filesystem::path dir = Setting("TAVRIN_GROUP_DIR");
    const int riders = std::atoi(Setting("TAVRIN_GROUP_RIDERS").c_str());
    const int power = std::atoi(Setting("TAVRIN_GROUP_POWER").c_str());
    const int turner = std::atoi(Setting("TAVRIN_GROUP_TURNER").c_str());

    Engine::Runtime game;
    ASSERT_TRUE(BootToStartMenu(game));
    Vendor& store = *Vendor::Instance();
    LoadTestMapRecords(store);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->username = Setting("TAVRIN_GROUP_EMAIL");
    store.myPlayerData->auth = Setting("TAVRIN_GROUP_KEY");
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    ASSERT_NE(hub, nullptr);
    hub->LoginHost = "127.0.0.1";
    hub->LoginPort = std::atoi(Setting("TAVRIN_GROUP_LOGIN_PORT").c_str());
    ScriptedPower scripted(*hub, power);
    if (power > 0)
        OnlineRideSender::Register(&scripted);
    auto frames = [&](const std::function<bool()>& condition, int maxMs = 30000) {
        return RunFramesOnWallClock(game, condition, maxMs);
    };

    // The turns the server relayed from the turning client.
    std::vector<GameMessages::PlayerSplineUpdate> turns;
    hub->AddGameMessageListener(
        GameMessage::PlayerSplineUpdate, [&](GameServerClientUtility::Span payload) {
            const auto update = GameMessages::PlayerSplineUpdate::Decode(payload);
            if (update.playerId == turner && update.position > 0.4f)
                turns.push_back(update);
        });
    hub->InitialConnectFromUI();
    ASSERT_TRUE(frames([&] { return store.myOnlinePlayer && hub->LoginClient().Connected(); }));
    store.myOnlinePlayer->rider = AddStoredRider(store, "group-" + index, "");
    bool saved = false;
    hub->SetEventListener("GotPlayerDataOnSave", [&] { saved = true; });
    hub->SendSaveMultiplayerData(*store.myOnlinePlayer);
    ASSERT_TRUE(frames([&] { return saved; }));
    Kelm::OnlineEvent event;
    event.id = 1;
    hub->SendEnterOnlineEvent(event);
    hub->SendJoinOnlineEvent(event);
    World* world = World::Instance();
    std::shared_ptr<Kelm::Session> session;
    ASSERT_TRUE(frames([&] {
        session = world->Session();
        return session && world->InGame() && !world->SceneLoading && session->myPlayer;
    }));

    // Every rider of the group here and moved on by the server for a while.
    auto allMoving = [&] {
        int moving = 0;
        for (const auto& handle : session->remotePlayers) {
            const RemotePlayer* rider = handle.Get();
            moving += rider != nullptr && rider->onlinePlayer && rider->MouseController.Get() &&
                      rider->riderController && rider->riderController->distanceRidden > 8.0f;
        }
        return moving == riders;
    };
    const bool moving = frames(allMoving, 40000);
    for (const auto& handle : session->remotePlayers) {
        const RemotePlayer* rider = handle.Get();
        if (!moving && rider != nullptr)
            ADD_FAILURE() << "rider " << (rider->onlinePlayer ? rider->onlinePlayer->id : 0)
                          << " follower " << (rider->MouseController.Get() != nullptr) << " spline "
                          << (rider->MouseController.Get() && rider->MouseController->spline.Get())
                          << " distance "
                          << (rider->riderController ? rider->riderController->distanceRidden
                                                     : -1.0f);
    }
    ASSERT_TRUE(moving) << session->remotePlayers.size() << " riders";
    game.RunFrames(1);

    std::ofstream seen(dir / (index + ".txt"));
    for (const auto& handle : session->remotePlayers) {
        const RemotePlayer* rider = handle.Get();
        const float gap = std::abs(rider->MouseController->TF() - rider->onlinePlayer->tf);
        seen << "rider " << rider->onlinePlayer->id << ' ' << rider->onlinePlayer->position << ' '
             << gap << '\n';
    }
    seen.flush();
    std::ofstream(dir / (index + ".seen")) << "seen\n";
    // How many clients have left the mark of that name in the shared folder: the others keep
    // riding until every client has looked.
    auto marked = [&](const std::string& mark) {
        int done = 0;
        for (int i = 0; i < riders; ++i)
            done += std::filesystem::exists(dir / (std::to_string(i) + mark));
        return done;
    };
    ASSERT_TRUE(frames([&] { return marked(".seen") == riders; }, 40000));
    // Once all have looked, the turning client turns onto the road's other spline, as a
    // junction turn reports it.
    const bool turning = store.myOnlinePlayer->id == turner;
    std::string other;
    if (turning) {
        for (const auto& [checksum, spline] : world->splineStore)
            if (checksum != session->myPlayer->remotePlayer->onlinePlayer->splineChecksum &&
                spline.Get() != nullptr)
                other = checksum;
        ASSERT_FALSE(other.empty());
        hub->SendJoinSpline(other, 0.5f, true);
    } else {
        ASSERT_TRUE(frames([&] { return !turns.empty(); }, 10000));
        seen << "turn " << turns.back().playerId << ' ' << turns.back().checksum << '\n';
        // The others wait for this client's look at the turn too.
        std::ofstream(dir / (index + ".turned")) << "turned\n";
    }
    ASSERT_TRUE(frames([&] { return marked(".turned") == riders - 1; }, 20000));

    world->QuitGame();
    ASSERT_TRUE(frames([&] { return hub->MyQuitStats.has_value(); }));
    seen << "quit " << hub->MyQuitStats->eventPosition << ' '
         << hub->MyQuitStats->totalEventStarters << ' ' << hub->MyQuitStats->sessionName << '\n';
    seen.flush();
    frames([&] { return !world->Unloading(); }, 5000);
    OnlineRideSender::Unregister(&scripted);
}

}  // namespace
