#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Route.h"
#include "Scripts/World/SessionRacing.h"
#include "WorldFixture.h"
#include "engine/Engine.h"

// Counts "OnClassificationUpdated" on its object.
class ClassificationListener : public Engine::Component {
    TAVRIN_COMPONENT(ClassificationListener, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<ClassificationListener>& t) {
        t.Message("OnClassificationUpdated", &ClassificationListener::OnClassificationUpdated);
    }
    int updates = 0;
    void OnClassificationUpdated() { ++updates; }
};

// A career (team "career") against a rival team on a stored map and route, with races made on
// it and racing sessions whose riders are set finished (or left on the road) by hand.
struct RaceSessionFixture : WorldFixture {
    std::shared_ptr<Kelm::Team> career, rival;
    std::shared_ptr<Kelm::SessionRacing> session;

    void SetUp() override {
        WorldFixture::SetUp();
        // Every test writes into an account of its own.
        static int nextAccount = 7100;
        store->myPlayerData->id = ++nextAccount;
        auto map = std::make_shared<Kelm::Map>();
        map->id = map->sceneId = "testmap";
        map->name = "Test Map";
        auto route = std::make_shared<Kelm::Route>();
        route->id = "loop";
        route->mapId = "testmap";
        route->name = "Loop";
        route->length = 40000;  // 60 km
        route->elevation = 300;
        map->routes.Set(route->id, route);
        store->maps.Set(map->id, map);
        career = AddTeam("career", "Career Team");
        rival = AddTeam("rival", "Rival Team");
    }

    int Account() const { return store->myPlayerData->id; }

    // A stored one-day race on the test route with `entrants` generated entrant ids.
    std::shared_ptr<Kelm::Race> AddRace(const std::string& id, const std::string& name,
                                        int entrants = 10) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = id;
        race->name = name;
        race->mapId = "testmap";
        race->routeId = "loop";
        race->ranking = Kelm::TeamRanking::WorldTour;
        for (int i = 0; i < entrants; ++i)
            race->entrants.push_back("entrant" + std::to_string(i));
        store->races.Set(id, race);
        return race;
    }

    // A stored stage race of `count` stages on the test route, with all four competitions.
    std::shared_ptr<Kelm::Race> AddStageRace(const std::string& id, int count) {
        auto race = AddRace(id, "Tour", 10);
        race->type = Kelm::RaceTypes::StageRace;
        race->SetNewRaceDefaults();
        race->mapId = "testmap";
        race->routeId = "loop";
        for (auto& competition : race->competitions)
            competition.enabled = true;
        for (int i = 0; i < count; ++i) {
            Kelm::RaceStage stage;
            stage.mapId = "testmap";
            stage.routeId = "loop";
            stage.date = Engine::DateTime(2026, 6, 1 + i);
            race->stages.push_back(stage);
        }
        return race;
    }

    // Stage `number` (1-based) of a stage race, as the race a session rides.
    static std::shared_ptr<Kelm::Race> StageOf(Kelm::Race& stageRace, int number) {
        auto stage =
            Kelm::Race::FromStage(stageRace.Stages()[static_cast<std::size_t>(number) - 1]);
        // The generated entrants are not stored riders: the stage keeps their ids for its
        // reward tables.
        stage->entrants = stageRace.entrants;
        return stage;
    }

    std::shared_ptr<Kelm::SessionRacing> StartSession(
        std::shared_ptr<Kelm::Race> race, Kelm::Discipline discipline = Kelm::Discipline::Road) {
        auto map = store->maps.Get("testmap");
        session = std::make_shared<Kelm::SessionRacing>(
            map, map->routes.Get("loop"), discipline, std::vector<std::shared_ptr<Kelm::Rider>>{},
            32400.0f, Kelm::Weather::Clear, std::move(race));
        return session;
    }

    // A rider of the session that has ridden `seconds`; finished unless told otherwise.
    Engine::Handle<Player> Rider(const std::string& id, const std::shared_ptr<Kelm::Team>& team,
                                 float seconds, bool finished = true) {
        Engine::Handle<Player> player = MakeRider(id, team);
        player->riderAI->finished = finished;
        player->riderAI->StartTime = Engine::Time::TimeSinceStart();
        player->riderController->TimeElapsedOffset = seconds;
        session->players.push_back(player);
        session->playersTotal = static_cast<int>(session->players.size());
        return player;
    }

    // Riders finished in this order, classified as they cross the line.
    void Finish(const std::vector<Engine::Handle<Player>>& order) {
        for (const auto& player : order)
            session->Classify(player, 0, true, false);
    }
};
