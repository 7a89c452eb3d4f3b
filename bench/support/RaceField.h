/*
 * Sets up a running race in its constructor, so that a bench can start timing at once. The store
 * is filled with the test map's records, the career's data, teams and riders before the race
 * starts, because the race is looked up there and the entrants refer to their teams by id. The
 * world then loads the race over many frames, rolls it out and runs the warm-up.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "support/TestMapRecords.h"

// The booted game with a race of the test map: `riders` riders in teams of six, the first
// team the career's, followed as the team car, rolled out and ridden for `warmUpFrames`.
// A bench that uses it builds tests/support/TestMapRecords.cpp in.
struct RaceField {
    static constexpr int RidersPerTeam = 6;

    Engine::Runtime runtime;
    std::shared_ptr<Kelm::Session> session;

    RaceField(int riders, int warmUpFrames) {
        GameBoot::Boot(runtime);
        // The manager is removed before the first frames run, so it takes no part in them.
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime.Destroy(*assets);
        runtime.RunFrames(5);
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        // This id has to match the one built for the first six riders below, which makes theirs
        // the career's team.
        store.myPlayerData->campaign.teamId = "team-0";
        std::vector<std::shared_ptr<Kelm::Rider>> entrants;
        for (int i = 0; i < riders; ++i) {
            // Integer division groups the riders: 0 to 5 get team-0, 6 to 11 get team-1. With 14
            // riders the third team has two.
            const std::string teamId = "team-" + std::to_string(i / RidersPerTeam);
            // A team is created when its first rider comes up; the other five find it in the
            // store.
            if (!store.teams.Contains(teamId)) {
                auto team = std::make_shared<Kelm::Team>();
                team->id = teamId;
                team->name = "Team " + teamId;
                store.teams.Set(teamId, team);
            }
            auto rider = std::make_shared<Kelm::Rider>();
            rider->id = "rider-" + std::to_string(i);
            rider->lastName = rider->id;
            rider->teamId = teamId;
            store.riders.Set(rider->id, rider);
            entrants.push_back(rider);
        }
        World& world = *World::Instance();
        session = world.StartRacing(store.races.Get("HighRidge-Classic"), nullptr, entrants, 36000,
                                    Kelm::Weather::Clear, 0, 0, 1, 0, 10);
        // Loading is spread over frames, so the game is stepped until the session is loaded and
        // the world is no longer loading a scene. The cap ends the wait if that never happens, and
        // a null session skips it.
        for (int frames = 0;
             session && !(session->loaded && !world.SceneLoading) && frames < 100000; ++frames)
            runtime.Step();
        world.RollOut();
        runtime.RunFrames(warmUpFrames);
    }
};
