#include <gtest/gtest.h>

#include <functional>

#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Content/Workout.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/TerrainStreaming.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/Json.h"
#include "engine/UI/UI.h"
#include "engine/Weather/GlobalWeatherController.h"
#include "engine/Weather/SharedTimeAndWeather.h"
#include "engine/Weather/SkyController.h"
#include "support/FrameWait.h"
#include "support/TestMapRecords.h"

namespace {

// The base scene of the game with the test map's records in the store and a career team.
struct StartRide : ::testing::Test {
    Engine::Runtime runtime;
    World* world = nullptr;
    Vendor* store = nullptr;
    std::shared_ptr<Kelm::Map> map;
    std::shared_ptr<Kelm::Route> route;

    void SetUp() override {
        runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
        ASSERT_TRUE(runtime.Scenes().LoadScene("Game"));
        runtime.Step();
        world = World::Instance();
        store = Vendor::Instance();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(store, nullptr);
        LoadTestMapRecords(*store);
        map = store->maps.Get("RidersParadise");
        ASSERT_TRUE(map);
        route = map->routes.Get("RidersParadise-Short");
        ASSERT_TRUE(route);
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    }

    void AddCareerTeam() {
        auto team = std::make_shared<Kelm::Team>();
        team->id = "career";
        team->name = "Career";
        store->teams.Set(team->id, team);
        store->myPlayerData->campaign.teamId = "career";
    }

    std::shared_ptr<Kelm::Race> OneDayRace(const std::string& routeId) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = "oneday";
        race->name = "Valley Classic";
        race->mapId = map->id;
        race->routeId = routeId;
        return race;
    }

    std::shared_ptr<Kelm::SessionTraining> Train(std::shared_ptr<Kelm::Workout> workout = {}) {
        return world->StartTraining(std::move(workout), map, route, Kelm::Discipline::Road, nullptr,
                                    {}, 32400, Kelm::Weather::Clear, 5, 90);
    }
};

}  // namespace

TEST_F(StartRide, TrainingLoadsTheWorldSceneAndBecomesReady) {
    auto none = std::make_shared<Kelm::Workout>();
    none->id = Kelm::Workout::NoWorkoutId;
    auto session = Train(none);
    ASSERT_TRUE(session);
    EXPECT_EQ(world->Session(), session);
    EXPECT_EQ(world->trainingSession, session);
    EXPECT_FALSE(session->workout);
    EXPECT_EQ(session->fromMenu, "Training");
    EXPECT_EQ(session->windSpeed, 5.0f);
    EXPECT_EQ(session->worldScene.sceneId, "RidersParadise");
    EXPECT_TRUE(world->SceneLoading);
    EXPECT_TRUE(world->WaitingForPlayerReady);

    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->ready; }, 3000));
    EXPECT_FALSE(session->loaded);
    runtime.Step();
    EXPECT_TRUE(session->loaded);  // the world takes it from there in the next frame
    EXPECT_FALSE(world->RouteSplines()->empty());
    EXPECT_TRUE(world->GetRouteSpline("MainRoad"));
    const Engine::SceneInfo* active = runtime.Scenes().ActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->name, "RidersParadise");
    EXPECT_TRUE(world->SceneLoading);  // the own rider is not there yet
}

TEST_F(StartRide, TrainingSpawnsOneRiderAFrameAndTheOwnRiderIsMyPlayer) {
    auto me = std::make_shared<Kelm::Rider>();
    me->id = "me-0001";
    auto mate = std::make_shared<Kelm::Rider>();
    mate->id = "mate-0002";
    auto session = world->StartTraining(nullptr, map, route, Kelm::Discipline::Road, me, {mate},
                                        32400, Kelm::Weather::Clear, 0, 0);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded; }, 3000));
    EXPECT_TRUE(world->InGame());
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->WaitingForPlayerReady; }, 3000));
    EXPECT_EQ(runtime.Scenes().GetSceneByName("StartMenu"), nullptr);
    ASSERT_EQ(session->players.size(), 2u);
    EXPECT_EQ(session->playersTotal, 2);
    EXPECT_EQ(session->teamsTotal, 1);  // both without a team
    EXPECT_FALSE(session->hasOpponents);
    ASSERT_TRUE(session->myPlayer);
    EXPECT_EQ(session->myPlayer->rider, me);
    EXPECT_TRUE(runtime.Find("MyPlayer") == session->myPlayerGob);
    EXPECT_TRUE(World::GetActivePlayer() == session->myPlayer);
    for (const auto& player : session->players)
        EXPECT_TRUE(player->riderController->CurrentSpline() == session->spline);
    ASSERT_TRUE(session->spline);
    EXPECT_EQ(session->spline->gameObject->name, "RouteSpline");
    EXPECT_EQ(session->spline->gameObject->layer, 20);
    EXPECT_TRUE(session->ActuallyReady());
    EXPECT_EQ(session->PlayersSorted()->size(), 2u);
    ASSERT_EQ(session->Bunches()->size(), 1u);
    EXPECT_EQ(session->Bunches()->front()->players.size(), 2u);
    EXPECT_EQ(session->PlayersOnCourse().size(), 2u);
    EXPECT_GE(session->intensityCoeff, 0.95f);
    EXPECT_LE(session->intensityCoeff, 1.0f);
}

TEST_F(StartRide, RaceIsMadeFromItsRecords) {
    AddCareerTeam();
    auto race = OneDayRace(route->id);
    race->format = Kelm::RaceFormat::IndividualTimeTrial;
    auto session =
        world->StartRacing(race, nullptr, {}, 36000, Kelm::Weather::Rain, 0, 0, 0.5f, 0.1f, 40);
    ASSERT_TRUE(session);
    EXPECT_EQ(world->racingSession, session);
    EXPECT_EQ(session->fromMenu, "Racing");
    EXPECT_EQ(session->discipline, Kelm::Discipline::TimeTrial);
    EXPECT_EQ(session->difficultyPowerMult, 0.5f);
    EXPECT_EQ(session->selfPowerMult, 0.1f);
    EXPECT_EQ(session->LineUpAt(), 40.0f);
    EXPECT_TRUE(session->PlayingAsTeamCar());
    ASSERT_TRUE(session->teamStartSnapshot);
    EXPECT_EQ(session->teamStartSnapshot->id, "career");
    EXPECT_NE(session->teamStartSnapshot, store->GetTeam("career"));  // a copy
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->ready; }, 3000));
}

TEST_F(StartRide, ARaceFollowedInTheTeamCarNumbersItsEntrantsInSpawnOrder) {
    AddCareerTeam();
    store->careerSeasons.push_back(std::make_shared<Kelm::Career::Season>());
    auto race = OneDayRace(route->id);
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    for (const char* id : {"a-0001", "b-0002", "c-0003"}) {
        auto rider = std::make_shared<Kelm::Rider>();
        rider->id = id;
        rider->teamId = "career";
        entrants.push_back(rider);
    }
    entrants[1]->SetRaceNumberForRace(*race, 0, 51);
    auto session =
        world->StartRacing(race, nullptr, entrants, 0, Kelm::Weather::Clear, 0, 0, 1, 0, 0);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->loaded; }, 3000));
    const auto spawnStart = Engine::Time::FrameCount();
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->playersTotal == 3; }, 3000));
    EXPECT_GE(Engine::Time::FrameCount() - spawnStart, 3);  // one rider a frame
    EXPECT_FALSE(session->myPlayer);
    // Followed in the team car: "MyPlayer" is the car, not a rider.
    ASSERT_TRUE(runtime.Find("MyPlayer"));
    EXPECT_FALSE(runtime.Find("MyPlayer")->GetComponent<Player>());
    EXPECT_EQ(entrants[0]->GetRaceNumberForRace(*race, 0), 1);
    EXPECT_EQ(entrants[1]->GetRaceNumberForRace(*race, 0), 51);
    EXPECT_EQ(entrants[2]->GetRaceNumberForRace(*race, 0), 3);
    ASSERT_EQ(session->teams.size(), 1u);
    EXPECT_EQ(session->teams[0]->id, "career");
    EXPECT_FALSE(session->hasOpponents);
}

TEST_F(StartRide, RefusalsBeforeAnythingLoads) {
    Engine::LogCapture log;
    // A career race without a career team.
    EXPECT_FALSE(world->StartRacing(OneDayRace(route->id), nullptr, {}, 0, Kelm::Weather::Clear, 0,
                                    0, 1, 0, 0));
    AddCareerTeam();
    // A race whose route is not on its map, and one whose map is unknown.
    EXPECT_FALSE(world->StartRacing(OneDayRace("NoSuchRoute"), nullptr, {}, 0, Kelm::Weather::Clear,
                                    0, 0, 1, 0, 0));
    auto lost = OneDayRace(route->id);
    lost->mapId = "NoSuchMap";
    EXPECT_FALSE(world->StartRacing(lost, nullptr, {}, 0, Kelm::Weather::Clear, 0, 0, 1, 0, 0));
    EXPECT_FALSE(world->Session());
    EXPECT_FALSE(world->SceneLoading);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Ride not started"), 3);

    // A second start while the first is loading.
    auto first = Train();
    ASSERT_TRUE(first);
    EXPECT_FALSE(Train());
    EXPECT_FALSE(world->StartRacing(OneDayRace(route->id), nullptr, {}, 0, Kelm::Weather::Clear, 0,
                                    0, 1, 0, 0));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "already starting or running"), 2);
    EXPECT_EQ(world->Session(), first);
}

TEST_F(StartRide, AWorldSceneThatCannotLoadEndsTheRide) {
    map->sceneId = "../scenes/Game";  // no scene of that name: it is never taken as a path
    Engine::LogCapture log;
    auto session = Train();
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->Session() && !world->Unloading(); }, 3000));
    EXPECT_FALSE(session->ready);
    EXPECT_FALSE(world->SceneLoading);
    EXPECT_FALSE(world->trainingSession);
    EXPECT_FALSE(world->InGame());
    EXPECT_TRUE(log.Contains("[LoadScene] Can't load '../scenes/Game'"));
    EXPECT_NE(runtime.Scenes().GetSceneByName("StartMenu"), nullptr);
    EXPECT_NE(runtime.Scenes().GetSceneByName("Game"), nullptr);
    // A new ride may start again.
    map->sceneId = "RidersParadise";
    EXPECT_TRUE(Train());
}

TEST_F(StartRide, ALoadingScreenThatWaitsTooLongEndsTheRide) {
    auto session = Train();
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return session->ready; }, 3000));
    // Terrain tiles that never arrive: the streaming is gone.
    auto* streaming = Kelm::Terrain::TerrainStreaming::Instance();
    ASSERT_NE(streaming, nullptr);
    streaming->SetEnabled(false);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->WaitingForPlayerReady; }, 3000));
    runtime.Step(static_cast<float>(World::LoadingTimeoutSeconds) - 5.0f);
    ASSERT_TRUE(world->SceneLoading);
    ASSERT_TRUE(world->Session());  // still within the wait
    Engine::LogCapture log;
    runtime.Step(10.0f);
    runtime.Step();
    EXPECT_FALSE(world->Session());
    EXPECT_FALSE(world->SceneLoading);
    EXPECT_TRUE(log.Contains("took too long to load"));
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->Unloading(); }, 3000));
    EXPECT_EQ(runtime.Scenes().GetSceneByName("RidersParadise"), nullptr);
}

TEST_F(StartRide, TheLoadedRideSetsTheWorldsWeatherAndTimeOfDay) {
    auto me = std::make_shared<Kelm::Rider>();
    me->id = "me-0001";
    auto session = world->StartTraining(nullptr, map, route, Kelm::Discipline::Road, me, {}, 35130,
                                        Kelm::Weather::Snow, 20, 180);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->WaitingForPlayerReady; }, 3000));
    const auto* weather = Engine::GlobalWeatherController::Instance();
    const auto* sky = Engine::SkyController::Instance();
    const auto* shared = Engine::SharedTimeAndWeather::Instance();
    ASSERT_TRUE(weather && sky && shared) << "the world scene's weather object";
    EXPECT_EQ(sky->hour, 9);
    EXPECT_EQ(sky->minute, 45);
    EXPECT_TRUE(shared->snow);
    EXPECT_TRUE(weather->snow);
    EXPECT_FALSE(weather->rain);
    EXPECT_NEAR(weather->windDirection, 0.5f, 1e-6f);
    runtime.Step();
    EXPECT_TRUE(weather->Snowing());
}

TEST(ScenePathInBundle, MatchesTheFileNameWithoutCase) {
    const std::vector<std::string> paths = {"Assets/Scenes/Other.json",
                                            "Assets/Scenes/ridersparadise.json"};
    EXPECT_EQ(World::FindScenePathInBundle(paths, "RidersParadise"),
              "Assets/Scenes/ridersparadise.json");
    EXPECT_EQ(World::FindScenePathInBundle(paths, "Missing"), "");
    EXPECT_EQ(World::FindScenePathInBundle({}, "Other"), "");
}

namespace {

// The online hub as the world and its riders see it: the own online rider and what was sent.
struct RecordingLink : WorldOnlineLink, OnlineRideSender {
    std::shared_ptr<Kelm::Rider> own = std::make_shared<Kelm::Rider>();
    int readies = 0;
    int splines = 0;
    std::shared_ptr<Kelm::Rider> OwnOnlineRider() const override { return own; }
    void SendReady() override { ++readies; }
    bool GameClientConnected() const override { return true; }
    void SendMetricReading(const Kelm::RemoteMetricsReading&) override {}
    void SendJoinSpline(const std::string&, float, bool) override {}
    void SendJoinSplineQueue(const std::string&, float, bool) override {}
    void SendSplineData(const std::string&, const std::string&, std::function<void()>) override {
        ++splines;
    }
    void SendRequestSpline(const std::string&) override {}
};

}  // namespace

TEST_F(StartRide, FailedLoadsEndWithTheNoticeAndTheStartMenu) {
    auto bare = std::make_shared<Kelm::Route>();  // no points: no spline can be built
    bare->id = "Bare";
    bare->mapId = map->id;
    map->routes.Set(bare->id, bare);
    auto rider = std::make_shared<Kelm::Rider>();
    rider->id = "me-0001";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::shared_ptr<Kelm::Route> route;
        const char* logged;
    } cases[] = {
        {"route spline", [] {}, bare, "The route spline of the ride could not be built"},
        {"rider", [&] { runtime.Scenes().UnregisterTemplate("RiderNew"); }, route,
         "The rider me-0001 could not be spawned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Engine::LogCapture log;
        auto session = world->StartTraining(nullptr, map, c.route, Kelm::Discipline::Road, rider,
                                            {}, 0, Kelm::Weather::Clear, 0, 0);
        ASSERT_TRUE(session);
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return session->loaded; }, 3000));
        // While the ride is being left no new one starts.
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return world->Unloading(); }, 3000));
        EXPECT_FALSE(Train());
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return !world->Unloading(); }, 3000));
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, c.logged), 1);
        EXPECT_FALSE(world->Session());
        EXPECT_FALSE(world->InGame());
        EXPECT_FALSE(world->SceneLoading);
        EXPECT_FALSE(runtime.Find("RouteSpline"));
        EXPECT_TRUE(runtime.FindObjectsOfType<Player>(true).empty());
        EXPECT_EQ(runtime.Scenes().GetSceneByName("RidersParadise"), nullptr);
        EXPECT_NE(runtime.Scenes().GetSceneByName("StartMenu"), nullptr);
        Engine::Handle<Engine::GameObject> notice = runtime.Find("GameUI/Notice/Panel/Message");
        ASSERT_TRUE(notice);
        const std::string shown = notice->GetComponent<Engine::Text>()->text;
        EXPECT_NE(shown.find(World::RideFailedNotice), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.logged), std::string::npos) << shown;
    }
}

TEST_F(StartRide, OnlineStartsMakeOnlineSessionsWithTheOwnOnlineRider) {
    AddCareerTeam();
    auto link = std::make_shared<RecordingLink>();
    world->onlineLink = link;
    OnlineRideSender::Register(link.get());
    auto none = std::make_shared<Kelm::Workout>();
    none->id = Kelm::Workout::NoWorkoutId;
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Kelm::Session>()> start;
        bool freeRide;
        float runin;
        Kelm::SessionType type;
        const char* fromMenu;
    } cases[] = {
        {"free ride",
         [&] {
             return world->StartFreeRide(none, map, route, Kelm::Discipline::Road, 0,
                                         Kelm::Weather::Clear);
         },
         true, 0, Kelm::SessionType::Training, "DashboardMultiplayer"},
        {"group ride",
         [&] {
             return world->StartOnlineRide(nullptr, map, route, 30, Kelm::Discipline::Road, 0,
                                           Kelm::Weather::Clear);
         },
         false, 30, Kelm::SessionType::Training, "DashboardMultiplayer"},
        {"race",
         [&] {
             return world->StartOnlineRacing(OneDayRace(route->id), 0, Kelm::Weather::Clear, 20);
         },
         false, 20, Kelm::SessionType::Racing, "Racing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link->readies = link->splines = 0;
        std::shared_ptr<Kelm::Session> session = c.start();
        ASSERT_TRUE(session);
        EXPECT_TRUE(session->online);
        EXPECT_EQ(session->onlineFreeRide, c.freeRide);
        EXPECT_EQ(session->runinLength, c.runin);
        EXPECT_EQ(session->type, c.type);
        EXPECT_EQ(session->fromMenu, c.fromMenu);
        EXPECT_EQ(session->rider, link->own);
        if (auto training = std::dynamic_pointer_cast<Kelm::SessionTraining>(session)) {
            EXPECT_FALSE(training->workout);
            EXPECT_TRUE(training->companions.empty());
        }
        // Online sessions load without riders and wait for the own online rider.
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return session->spline.Get() != nullptr; }, 3000));
        runtime.RunFrames(5);
        EXPECT_TRUE(session->players.empty());
        EXPECT_TRUE(world->WaitingForPlayerReady);
        EXPECT_EQ(link->splines, 1);
        EXPECT_EQ(session->Started(), c.freeRide);
        EXPECT_EQ(link->readies, 0);
        world->WaitingForPlayerReady = false;  // the own online rider is on its spline
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return !world->SceneLoading; }, 3000));
        runtime.RunFrames(3);
        EXPECT_EQ(link->readies, 1);
        world->QuitGame();
        ASSERT_TRUE(RunFramesUntil(
            runtime, [&] { return !world->Unloading(); }, 3000));
    }
    OnlineRideSender::Unregister(link.get());
}

TEST_F(StartRide, GenericSceneLoadRunsOneAtATime) {
    int finished = 0;
    auto first = world->LoadScene("StartMenu", "Menus", [&] { ++finished; });
    ASSERT_TRUE(first);
    EXPECT_FALSE(world->LoadScene("StartMenu", "", [&] { ++finished; }));
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return first->IsDone(); }, 3000));
    EXPECT_EQ(finished, 1);
    EXPECT_NE(runtime.Scenes().GetSceneByName("StartMenu"), nullptr);

    Engine::LogCapture log;
    auto missing = world->LoadSceneDelayed(
        "NoSuchScene", "", [&] { ++finished; }, 0, "NONE");
    ASSERT_TRUE(missing);
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return missing->IsDone(); }, 3000));
    EXPECT_TRUE(log.Contains("[LoadScene] Can't load 'NoSuchScene'. Is it in Build Settings?"));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(world->LoadScene("StartMenu", "", {}));  // no longer counted as running
}

TEST_F(StartRide, LeavingWhileTheWorldSceneLoadsLeavesNothingBehind) {
    int returned = 0;
    auto session = Train();
    ASSERT_TRUE(session);
    // The world scene is in, its splines not yet gathered.
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return runtime.Scenes().GetSceneByName("RidersParadise") != nullptr; },
        3000));
    ASSERT_FALSE(session->ready);
    world->QuitGame([&] { ++returned; });
    world->QuitGame();  // a second leave while leaving is nothing
    ASSERT_TRUE(RunFramesUntil(
        runtime, [&] { return !world->Unloading(); }, 3000));
    runtime.RunFrames(200);  // well past the point where the scene would have been ready
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(session->ready);
    EXPECT_FALSE(world->Session());
    EXPECT_FALSE(world->SceneLoading);
    for (const Engine::SceneInfo& scene : runtime.Scenes().LoadedScenes())
        EXPECT_EQ(scene.name.rfind("RidersParadise", 0), std::string::npos) << scene.name;
}
