#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/Player.h"
#include "engine/Engine.h"
#include "engine/Spline/SplineFollower.h"

// A booted game (tuning curves, world, frame meter) with helpers for riders made from the
// rider template and for straight roads.
struct RiderFixture : ::testing::Test {
    Engine::Runtime runtime;

    // Slow processes (a tank emptying) are ridden on a longer fixed frame.
    explicit RiderFixture(float frameTime = 1.0f / 60.0f)
        : runtime(Engine::Runtime::Options{frameTime}) {}

    void SetUp() override { ASSERT_TRUE(GameBoot::Boot(runtime)); }

    // A rider bound to a new record of the given body weight and FTP (w/kg).
    Engine::Handle<Player> MakeRider(const std::string& id, float weightKg = 70, float ftp = 4) {
        auto object = runtime.Scenes().Instantiate("RiderNew");
        EXPECT_TRUE(object);
        auto record = std::make_shared<Kelm::Rider>();
        record->id = id;
        record->firstName = "First";
        record->lastName = id;
        record->weight = weightKg;
        record->stats.ftp = ftp;
        record->stats.fitness = 1;
        Engine::Handle<Player> player = object->GetComponent<Player>();
        player->IdentifyAs(record, nullptr, Kelm::Discipline::Road, {});
        return player;
    }

    // A straight road from `from` along `direction`, one control point every 100 units.
    Engine::Handle<GameSpline> MakeRoad(Engine::Vector3 from, Engine::Vector3 direction,
                                        float length, const std::string& name = "Road") {
        auto spline = runtime.CreateObject(name)->AddComponent<GameSpline>();
        spline->GetSpline().SetInterpolation(Engine::SplineInterpolation::Linear);
        const Engine::Vector3 step = direction.Normalized() * 100.0f;
        for (float d = 0; d <= length; d += 100.0f)
            spline->GetSpline().AddPoint(from + step * (d / 100.0f));
        spline->RefreshSpline();
        return spline;
    }

    static RiderController& Controller(const Engine::Handle<Player>& p) {
        return *p->gameObject->GetComponent<RiderController>();
    }
    static RiderEngine& Physiology(const Engine::Handle<Player>& p) {
        return *p->gameObject->GetComponent<RiderEngine>();
    }

    void RunSeconds(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / runtime.FrameTime()));
        for (int i = 0; i < frames; ++i)
            runtime.Step();
    }
};
