#pragma once

#include <cstdlib>
#include <functional>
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
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Desktop/DesktopBackEnd.h"
#include "engine/Engine.h"
#include "support/TestMapRecords.h"

// The game in a real window on SDL's offscreen driver with a race of the test map loaded:
// what the in-race picture tests draw. Frames are `Frame` seconds long; the race is quit and
// the window closed before the runtime goes.
struct OffscreenRace {
    static constexpr float Frame = 0.05f;

    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::DesktopBackEnd> backEnd;
    std::shared_ptr<Kelm::SessionRacing> session;
    std::string error;

    // False, with `error` saying why, where no OpenGL can be had.
    bool Open(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("TAVRIN_BLUETOOTH", "simulated", 1);
        runtime = std::make_unique<Engine::Runtime>();
        Engine::DesktopBackEnd::Options options;
        options.audio = false;
        options.window.vsync = false;
        options.window.width = width;
        options.window.height = height;
        backEnd = Engine::DesktopBackEnd::Start(*runtime, options, error);
        return backEnd != nullptr;
    }

    // Boots to the start menu, makes `teams` teams of `perTeam` riders (the first the career's;
    // `dress`, when given, fits out team t before its riders are made) and loads their race;
    // false, with `error`, when a step does not come.
    bool Load(int teams, int perTeam,
              const std::function<void(Kelm::Team&, int t)>& dress = nullptr) {
        if (!GameBoot::Boot(*runtime))
            return Fail("the game did not boot");
        if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
            runtime->Destroy(*assets);
        if (!RideUntil([&] { return runtime->Scenes().GetSceneByName("StartMenu") != nullptr; },
                       300))
            return Fail("no start menu");
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->campaign.teamId = TeamId(0, teams);
        std::vector<std::shared_ptr<Kelm::Rider>> entrants;
        for (int t = 0; t < teams; ++t) {
            auto team = std::make_shared<Kelm::Team>();
            team->id = team->name = TeamId(t, teams);
            if (dress)
                dress(*team, t);
            store.teams.Set(team->id, team);
            for (int r = 0; r < perTeam; ++r) {
                auto rider = std::make_shared<Kelm::Rider>();
                rider->id = team->id + "-" + std::to_string(r);
                rider->lastName = rider->id;
                rider->teamId = team->id;
                store.riders.Set(rider->id, rider);
                entrants.push_back(rider);
            }
        }
        World& world = *World::Instance();
        session = world.StartRacing(store.races.Get("HighRidge-Classic"), nullptr, entrants, 36000,
                                    Kelm::Weather::Clear, 0, 0, 1, 0, 10);
        if (!session)
            return Fail("the race did not start");
        if (!RideUntil([&] { return session->loaded && !world.SceneLoading; }, 600))
            return Fail("the race did not load");
        return true;
    }

    bool RideUntil(const std::function<bool()>& condition, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame); ++i) {
            if (condition())
                return true;
            runtime->Step(Frame);
        }
        return condition();
    }

    ~OffscreenRace() {
        if (World* world = runtime ? World::Instance() : nullptr) {
            world->Unpause();
            world->QuitGame();
            RideUntil([&] { return !world->Unloading(); }, 60);
        }
        backEnd.reset();
        runtime.reset();
    }

private:
    // Two teams are "career" and "rival"; a bigger field numbers its teams.
    static std::string TeamId(int t, int teams) {
        if (teams == 2)
            return t == 0 ? "career" : "rival";
        return "team-" + std::to_string(t);
    }
    bool Fail(const char* why) {
        error = why;
        return false;
    }
};
