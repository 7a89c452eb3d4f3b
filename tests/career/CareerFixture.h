/*
 * Gives the career tests a small in-memory game: SetUp builds the curves and the world on a live
 * runtime, and the Add helpers put records into the store's tables. Teams, riders and staff are
 * tied together by id strings alone, and no helper checks that the team it is given exists. A
 * separate guard swaps the local time zone for one scope.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Scripts/Content/Curves.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Staff.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"

// A data store (not started: its tables begin empty), a world and hand-made tuning curves: the
// anaerobic-threshold share rises linearly from 0.65645 (15 W/kg) to 1 (22.85 W/kg), the FTP
// trade-value factor from 0 to 1.
struct CareerFixture : ::testing::Test {
    Engine::Runtime runtime;
    // Must stay below runtime: members are built in order of declaration, and MakeStore needs a
    // finished runtime.
    Vendor& store = MakeStore(runtime);
    Kelm::Curves* curves = nullptr;
    World* world = nullptr;

    static Vendor& MakeStore(Engine::Runtime& owner) {
        return *owner.CreateObject("Store")->AddComponent<Vendor>().Get();
    }

    // Curves and world stay null until this has run, so a derived SetUp calls it first.
    void SetUp() override {
        auto holder = runtime.CreateObject("Game");
        auto curvesHandle = holder->AddComponent<Kelm::Curves>();
        curves = curvesHandle.Get();
        curves->anaerobicThresholdCurve = Engine::AnimationCurve::Linear(0, 15.0f / 22.85f, 1, 1);
        curves->riderFtpTradeValueCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
        world = holder->AddComponent<World>().Get();
    }

    std::shared_ptr<Kelm::Team> AddTeam(const std::string& id, int seasonPoints = 0) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = "Team " + id;
        team->seasonPoints = seasonPoints;
        store.teams.Set(id, team);
        return team;
    }

    std::shared_ptr<Kelm::Rider> AddRider(const std::string& id, const std::string& teamId = "") {
        auto rider = std::make_shared<Kelm::Rider>();
        rider->id = id;
        rider->teamId = teamId;
        store.riders.Set(id, rider);
        return rider;
    }

    // Name and country are the same for each member, so tests tell staff apart by id.
    std::shared_ptr<Kelm::Staff> AddStaff(const std::string& id, const std::string& teamId,
                                          Kelm::StaffRole role, int years) {
        auto member = std::make_shared<Kelm::Staff>("First", "Last", "BE", role, years);
        member->id = id;
        member->teamId = teamId;
        store.staffs.Set(id, member);
        return member;
    }
};

// Sets the local zone for one test and restores it afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();

private:
    std::string previous;
    // Keeps an unset TZ apart from one set to an empty string.
    bool hadPrevious = false;
};
