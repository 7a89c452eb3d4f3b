#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RaceSessionFixture.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/Bunch.h"
#include "Scripts/World/RiderAchieve.h"
#include "engine/Spline/SplineFollower.h"

// Zones pass through w/kg in the engine and come back rounded.
constexpr float ZoneTolerance = 0.05f;

// Riders of a session in fixed race situations: their controllers are switched off so the
// gradient, speed, distances and gaps stay as a test sets them. A one-day road race unless a
// test picks another session before its riders are made.
struct RiderTactics : RaceSessionFixture {
    void SetUp() override {
        RaceSessionFixture::SetUp();
        Race(AddRace("classic", "Classic"));
    }

    // Makes the world ride `race`; riders made afterwards belong to it.
    void Race(std::shared_ptr<Kelm::Race> race,
              Kelm::Discipline discipline = Kelm::Discipline::Road) {
        StartSession(std::move(race), discipline);
        world->session = session;
        session->intensityCoeff = 1;
    }

    // A time trial of the format on the test route.
    void TimeTrial(Kelm::RaceFormat format) {
        auto race = AddRace("tt", "Time Trial");
        race->format = format;
        Race(race, Kelm::Discipline::TimeTrial);
    }

    // Stage 2 of a two-stage race whose first stage is stored with `first` as its result.
    void SecondStage(const std::shared_ptr<Kelm::RaceResult>& first) {
        // Each stage race outlives the test: sessions of earlier cases still point at theirs.
        const std::string id = "tour" + std::to_string(stageRaces.size() + 1);
        store->raceResults.Set(id + "-stage-1", first);
        stageRaces.push_back(AddStageRace(id, 2));
        stageRaces.back()->stages[0].resultsId = id + "-stage-1";
        Race(StageOf(*stageRaces.back(), 2));
    }

    Engine::Handle<Player> Racer(const std::string& id, const std::shared_ptr<Kelm::Team>& team,
                                 Kelm::TeamRole role = Kelm::TeamRole::FreeRider) {
        auto object = runtime.CreateObject(id);
        object->AddComponent<RiderAI>();
        object->AddComponent<RiderController>();
        object->AddComponent<RiderEngine>();
        Engine::Handle<Player> player = object->AddComponent<Player>();
        auto record = AddRider(id, team ? team->id : "");
        record->role = role;
        player->IdentifyAs(record, team, world->session->discipline, {});
        world->session->players.push_back(player);
        return player;
    }

    // Runs the first frame (set-up), then holds the controllers and lets the riders race in a
    // started session.
    void Start() {
        runtime.Step();
        world->session->StartTimer();
        for (const auto& p : world->session->players) {
            p->riderController->SetEnabled(false);
            p->riderController->_distanceFromFinish = 20000;
            p->riderAI->rolledOut = true;
            // No pacing or attack draws unless a test asks for them.
            p->riderAI->pacingUpdateRate = 1e6f;
            p->riderAI->doAttackChance = 0;
        }
    }

    // One bunch per list, front bunch first, riders in road order.
    void Bunches(const std::vector<std::vector<Engine::Handle<Player>>>& groups) {
        Kelm::Session::BunchList list;
        for (const auto& group : groups) {
            auto bunch = std::make_shared<const Kelm::Bunch>(group);
            for (std::size_t i = 0; i < group.size(); ++i) {
                group[i]->riderController->CurrentBunch = bunch;
                group[i]->riderController->PositionInBunch = static_cast<int>(i);
            }
            list.push_back(bunch);
        }
        world->session->SetBunches(std::move(list));
    }

    // A straight road of `length` units with a control point every 100; its point `index`
    // becomes the session's sprint or mountains line.
    Engine::Handle<GameSpline> RoadWithLine(int index, bool kom, float length = 1000) {
        road = runtime.CreateObject("Road")->AddComponent<GameSpline>();
        road->GetSpline().SetInterpolation(Engine::SplineInterpolation::Linear);
        for (float d = 0; d <= length + 1e-3f; d += 100)
            road->GetSpline().AddPoint({0, 0, d});
        road->RefreshSpline();
        (kom ? session->komLineCp : session->sprintLineCp) = road->ControlPoint(index);
        return road;
    }

    // Puts a rider (made with OnRoad) at `distance` along the road, held there.
    void PlaceAt(const Engine::Handle<Player>& p, float distance) {
        Engine::SplineFollower* mouse = p->riderController->MouseController();
        mouse->speed = 0;
        mouse->SetDistance(distance);
    }

    // A racer on `road` that measures its distances to the sprint and mountains lines.
    Engine::Handle<Player> OnRoad(const std::string& id, const std::shared_ptr<Kelm::Team>& team,
                                  Kelm::TeamRole role = Kelm::TeamRole::FreeRider) {
        Engine::Handle<Player> p = Racer(id, team, role);
        p->gameObject->AddComponent<RiderAchieve>();
        p->riderController->SetupMouse(road);
        return p;
    }

    // A road captain and its domestique of the rival team and a rider of no team, racing,
    // with their captain chosen.
    struct Trio {
        Engine::Handle<Player> captain, domestique, other;
    };
    Trio CaptainDomestiqueAndOther() {
        Trio trio{Racer("Cap", rival, Kelm::TeamRole::RoadCaptain),
                  Racer("Dom", rival, Kelm::TeamRole::Domestique), Racer("Other", nullptr)};
        Start();
        trio.captain->riderAI->OnRolledOut();
        trio.domestique->riderAI->OnRolledOut();
        return trio;
    }

    void RunSeconds(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / runtime.FrameTime()));
        for (int i = 0; i < frames; ++i)
            runtime.Step();
    }

    static RiderEngine& Effort(const Engine::Handle<Player>& p) {
        return *p->gameObject->GetComponent<RiderEngine>();
    }

    std::vector<std::shared_ptr<Kelm::Race>> stageRaces;
    Engine::Handle<GameSpline> road;
};
