// One game client of the group ride (OnlineHub.ThreeClientsRideOneEventThroughItsFaults): the
// test binary run again as a child process, since the game allows one client per process. It
// logs in, joins event 1, rides until it sees every rider of the group moving, writes what it
// sees, waits for the others to have seen it too; then it rides through the faults the group
// ride deals out in turn (another client killed, the game server killed and started again)
// and quits. Its datagrams pass a lossy relay all along. Skipped unless the group ride
// started it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "Scripts/BracBluetooth/BracBluetoothComponent.h"
#include "Scripts/BracBluetooth/BracBluetoothManager.h"
#include "Scripts/Content/Activity.h"
#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/RemoteMetrics.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Spline/SplineFollower.h"
#include "online_hub/ScriptedPower.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"
#include "support/TrainerPairing.h"
#include "support/UITestHarness.h"
#include "support/WrittenRecords.h"
#include "world/BootedGame.h"
#include "world/WorldFixture.h"

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Watches every rider of the ride frame by frame: the server's distance applied to it never
// goes back (no state older than the last one taken), and neither its follower nor its body
// jumps.
struct Smoothness {
    struct Seen {
        float serverDistance = 0;
        const void* spline = nullptr;  // the follower's spline, compared only
        float follower = 0;
        Engine::Vector3 body;
    };
    std::map<int, Seen> last;
    float serverBack = 0;    // the largest step back of the server's distance, in units
    float followerBack = 0;  // of a follower along its spline
    float bodyJump = 0;      // the largest step of a body in one frame beyond its speed's
    int frames = 0;
    std::chrono::steady_clock::time_point before = std::chrono::steady_clock::now();

    void Watch(const Kelm::Session& session) {
        const auto now = std::chrono::steady_clock::now();
        const float seconds = std::chrono::duration<float>(now - before).count();
        before = now;
        ++frames;
        for (const auto& handle : session.remotePlayers) {
            const RemotePlayer* rider = handle.Get();
            if (rider == nullptr || !rider->onlinePlayer || !rider->riderController ||
                rider->MouseController.Get() == nullptr)
                continue;
            // The controller counts its own steps between states; the server's is the last
            // state's.
            Seen next{rider->serverDistance.value_or(0.0f), rider->MouseController->spline.Get(),
                      rider->MouseController->Distance(), rider->transform->Position()};
            if (const auto found = last.find(rider->onlinePlayer->id); found != last.end()) {
                const Seen& was = found->second;
                serverBack = std::max(serverBack, was.serverDistance - next.serverDistance);
                if (was.spline == next.spline)
                    followerBack = std::max(followerBack, was.follower - next.follower);
                const float step = Engine::Vector3::Distance(was.body, next.body);
                bodyJump = std::max(bodyJump, step - rider->SpeedMps() * seconds);
            }
            last[rider->onlinePlayer->id] = next;
        }
    }
};

// Waits for a file the group ride writes in the shared folder, running frames meanwhile.
std::string AwaitFile(const std::function<bool(const std::function<bool()>&, int)>& frames,
                      const std::filesystem::path& file, int maxMs) {
    std::string text;
    frames([&] { return std::filesystem::exists(file); }, maxMs);
    std::ifstream(file) >> text;
    return text;
}

TEST(GroupRideClient, RidesTheEventAndReportsWhatItSaw) {
    const std::string index = Setting("TAVRIN_GROUP_RIDE");
    if (index.empty())
        GTEST_SKIP() << "a client of the group ride; it runs as the group ride's child";
    const std::filesystem::path dir = Setting("TAVRIN_GROUP_DIR");
    const int riders = std::atoi(Setting("TAVRIN_GROUP_RIDERS").c_str());
    const int power = std::atoi(Setting("TAVRIN_GROUP_POWER").c_str());
    const int turner = std::atoi(Setting("TAVRIN_GROUP_TURNER").c_str());
    const int victim = std::atoi(Setting("TAVRIN_GROUP_VICTIM").c_str());

    Engine::Runtime game;
    ASSERT_TRUE(BootToStartMenu(game));
    Vendor& store = *Vendor::Instance();
    LoadTestMapRecords(store);
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    // Each client keeps its own records in the folder the clients share.
    store.myPlayerData->id = 700 + std::atoi(index.c_str());
    store.myPlayerData->username = Setting("TAVRIN_GROUP_EMAIL");
    store.myPlayerData->auth = Setting("TAVRIN_GROUP_KEY");
    GameServerClientUtility* hub = GameServerClientUtility::Instance();
    ASSERT_NE(hub, nullptr);
    hub->LoginHost = "127.0.0.1";
    hub->LoginPort = std::atoi(Setting("TAVRIN_GROUP_LOGIN_PORT").c_str());
    ScriptedPower scripted(*hub, power);
    if (power > 0) {
        OnlineRideSender::Register(&scripted);
    } else {
        // No trainer of its own: the player pairs the game's simulated one, as the equipment
        // screen offers it.
        BracBluetoothComponent* link = Vendor::Bluetooth->Component.Get();
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(PairDevice(game, *link, Kelm::Bluetooth::ServiceType::Power));
    }
    std::shared_ptr<Kelm::Session> session;
    Smoothness smooth;
    bool watching = false;
    auto frames = [&](const std::function<bool()>& condition, int maxMs = 30000) {
        return RunFramesOnWallClock(
            game,
            [&] {
                if (watching && session)
                    smooth.Watch(*session);
                return condition();
            },
            maxMs);
    };
    auto mark = [&](const std::string& mark) {
        std::ofstream(dir / (index + mark)) << mark << '\n';
    };
    // How many clients have left the mark of that name in the shared folder.
    auto marked = [&](const std::string& mark) {
        int done = 0;
        for (int i = 0; i < riders; ++i)
            done += std::filesystem::exists(dir / (std::to_string(i) + mark));
        return done;
    };

    // The turns the server relayed from the turning client.
    std::vector<GameMessages::PlayerSplineUpdate> turns;
    hub->AddGameMessageListener(
        GameMessage::PlayerSplineUpdate, [&](GameServerClientUtility::Span payload) {
            const auto update = GameMessages::PlayerSplineUpdate::Decode(payload);
            if (update.playerId == turner && update.position > 0.4f)
                turns.push_back(update);
        });
    World* world = World::Instance();
    // Logs in, enters and joins event 1 as the multiplayer screens do, and waits in the ride.
    auto joinEvent = [&] {
        store.myOnlinePlayer.reset();
        hub->InitialConnectFromUI();
        if (!frames([&] { return store.myOnlinePlayer && hub->LoginClient().Connected(); }))
            return false;
        Kelm::OnlineEvent event;
        event.id = 1;
        hub->SendEnterOnlineEvent(event);
        hub->SendJoinOnlineEvent(event);
        return frames([&] {
            session = world->Session();
            return session && session->online && world->InGame() && !world->SceneLoading &&
                   session->myPlayer;
        });
    };
    // Every rider of the group here and moved on by the server for a while.
    auto allMoving = [&](int count) {
        int moving = 0;
        for (const auto& handle : session->remotePlayers) {
            const RemotePlayer* rider = handle.Get();
            moving += rider != nullptr && rider->onlinePlayer && rider->MouseController.Get() &&
                      rider->riderController && rider->riderController->distanceRidden > 8.0f;
        }
        return moving == count;
    };

    hub->InitialConnectFromUI();
    ASSERT_TRUE(frames([&] { return store.myOnlinePlayer && hub->LoginClient().Connected(); }));
    store.myOnlinePlayer->rider = AddStoredRider(store, "group-" + index, "");
    bool saved = false;
    hub->SetEventListener("GotPlayerDataOnSave", [&] { saved = true; });
    hub->SendSaveMultiplayerData(*store.myOnlinePlayer);
    ASSERT_TRUE(frames([&] { return saved; }));
    ASSERT_TRUE(joinEvent());

    watching = true;
    const bool moving = frames([&] { return allMoving(riders); }, 40000);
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
    mark(".seen");
    // The others keep riding until every client has looked; a few seconds more of the relay's
    // faults are watched meanwhile.
    const auto watchedFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(frames(
        [&] {
            return marked(".seen") == riders &&
                   std::chrono::steady_clock::now() - watchedFrom > std::chrono::seconds(4);
        },
        40000));
    watching = false;
    seen << "smooth " << smooth.serverBack << ' ' << smooth.followerBack << ' ' << smooth.bodyJump
         << ' ' << smooth.frames << '\n';
    // Once all have looked, the turning client turns onto the road's other spline, as a
    // junction turn reports it; its rider moves onto the other spline at once, which no
    // client watches for smoothness.
    mark(".watched");
    const bool turning = store.myOnlinePlayer->id == turner;
    std::string other;
    if (turning) {
        ASSERT_TRUE(frames([&] { return marked(".watched") == riders; }, 20000));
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
        mark(".turned");
    }
    ASSERT_TRUE(frames([&] { return marked(".turned") == riders - 1; }, 20000));
    seen.flush();

    // Faults, one after the other. The victim rides on until the group ride kills it.
    mark(".faults");
    if (store.myOnlinePlayer->id == victim) {
        frames([] { return false; }, 60000);
        return;
    }
    // Its rider leaves this ride once the server has seen its connection close.
    const std::string killedAt = AwaitFile(frames, dir / "killed", 30000);
    ASSERT_FALSE(killedAt.empty());
    ASSERT_TRUE(frames(
        [&] {
            return !world->GetRemotePlayerById(victim) &&
                   !game.Find(World::RemotePlayerName(victim));
        },
        20000));
    const auto sinceKill = std::chrono::steady_clock::now().time_since_epoch() -
                           std::chrono::steady_clock::duration(std::stoll(killedAt));
    seen << "removed " << victim << ' ' << std::chrono::duration<float>(sinceKill).count() << ' '
         << session->remotePlayers.size() << '\n';
    seen.flush();
    mark(".removed");

    // The game server goes: the ride shows "Disconnected" and stays until the player's OK,
    // which ends it with its activity kept and goes back to the menus.
    Engine::UITestHarness ui(game);
    ASSERT_TRUE(frames([&] { return ui.IsShown("GameUI/Disconnected"); }, 30000));
    seen << "disconnected " << world->InGame() << '\n';
    const std::shared_ptr<Kelm::Session> lost = session;
    {
        Engine::LogCapture log;
        ASSERT_TRUE(ui.Click("GameUI/Disconnected/Panel/OK"));
        ASSERT_TRUE(frames([&] { return !world->InGame() && !world->Unloading(); }, 30000));
        ASSERT_TRUE(lost->activity);
        const Engine::JsonNode written =
            WrittenRecord(store, store.myPlayerData->id, "activities", lost->activity->id);
        seen << "left " << lost->savedActivity << ' '
             << (!written.is_null() && written.value("online", false)) << ' '
             << (written.is_null() ? 0.0f : written.value("distance", 0.0f)) << ' '
             << log.Contains(RemoteMetrics::NoTicketError) << '\n';
    }
    session.reset();
    seen.flush();
    mark(".menus");

    // Back again once the server is: the two left ride together and quit as usual.
    ASSERT_FALSE(AwaitFile(frames, dir / "server-back", 30000).empty());
    ASSERT_TRUE(joinEvent());
    ASSERT_TRUE(frames([&] { return allMoving(riders - 1); }, 30000));
    seen << "rejoined " << session->remotePlayers.size() << '\n';
    seen.flush();
    mark(".rejoined");
    ASSERT_TRUE(frames([&] { return marked(".rejoined") == riders - 1; }, 30000));

    Engine::LogCapture quitting;
    world->QuitGame();
    ASSERT_TRUE(frames([&] { return hub->MyQuitStats.has_value(); }));
    frames([&] { return !world->Unloading() && !world->InGame(); }, 10000);
    seen << "quit " << quitting.Contains(RemoteMetrics::NoTicketError) << ' '
         << hub->MyQuitStats->eventPosition << ' ' << hub->MyQuitStats->totalEventStarters << ' '
         << hub->MyQuitStats->sessionName << '\n';
    seen.flush();
    OnlineRideSender::Unregister(&scripted);
}

}  // namespace
