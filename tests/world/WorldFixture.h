#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"

// A rider record of the team ("" for none), stored in the data store.
inline std::shared_ptr<Kelm::Rider> AddStoredRider(Vendor& store, const std::string& id,
                                                   const std::string& teamId = "") {
    auto rider = std::make_shared<Kelm::Rider>();
    rider->id = id;
    rider->firstName = "First";
    rider->lastName = id;
    rider->teamId = teamId;
    store.riders.Set(id, rider);
    return rider;
}

// The teams "career" and "rival", each named by its id, stored in the data store.
inline void StoreCareerAndRivalTeams(Vendor& store) {
    for (const char* id : {"career", "rival"}) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = team->name = id;
        store.teams.Set(id, team);
    }
}

// A data store with a career whose team is "career", a world, and helpers that make teams,
// riders and bare rider objects (a Player with a rider AI and a rider controller).
struct WorldFixture : ::testing::Test {
    Engine::Runtime runtime;
    Vendor* store = nullptr;
    World* world = nullptr;

    void SetUp() override {
        auto game = runtime.CreateObject("Game");
        store = game->AddComponent<Vendor>().Get();
        world = game->AddComponent<World>().Get();
        store->myPlayerData = std::make_shared<Kelm::PlayerData>();
        store->myPlayerData->campaign.teamId = "career";
    }

    std::shared_ptr<Kelm::Team> AddTeam(const std::string& id, const std::string& name) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = name;
        store->teams.Set(id, team);
        return team;
    }

    std::shared_ptr<Kelm::Rider> AddRider(const std::string& id, const std::string& teamId = "") {
        return AddStoredRider(*store, id, teamId);
    }

    Engine::Handle<Player> MakePlayer(const std::string& name = "Rider") {
        auto object = runtime.CreateObject(name);
        object->AddComponent<RiderAI>();
        object->AddComponent<RiderController>();
        return object->AddComponent<Player>();
    }

    // A rider object bound to a new record of the team (none for a null team).
    Engine::Handle<Player> MakeRider(const std::string& id, std::shared_ptr<Kelm::Team> team) {
        Engine::Handle<Player> player = MakePlayer();
        player->IdentifyAs(AddRider(id, team ? team->id : ""), team, Kelm::Discipline::Road, {});
        return player;
    }
};
