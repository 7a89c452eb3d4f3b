/*
 * Keeps one engine runtime alive for a whole suite and hands each test riders that are
 * instantiated, bound to a record and stepped once. The handles of those objects collect in a
 * list, which the teardown of each test walks to destroy them, so that the shared scene goes on to
 * the next test without them.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/World/Player.h"
#include "engine/Engine.h"
#include "engine/Services/ContentIndex.h"

// The game's base scene and content, booted once for each suite; each test makes its riders
// from the rider template and lets them run a frame.
class RiderTemplateFixture : public ::testing::Test {
protected:
    static inline std::unique_ptr<Engine::Runtime> runtime;

    static void SetUpTestSuite() {
        runtime = std::make_unique<Engine::Runtime>();
        runtime->Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
        ASSERT_TRUE(runtime->Scenes().LoadScene("Game"));
        runtime->Step();
    }
    static void TearDownTestSuite() { runtime.reset(); }

    void TearDown() override {
        for (const Engine::Handle<Engine::GameObject>& made : riders) {
            // A test may have destroyed its rider itself, in which case the handle yields null and
            // there is nothing left to destroy.
            if (Engine::GameObject* object = made.Get())
                runtime->Destroy(*object);
        }
        runtime->Step();
    }

    // A rider object bound to a record, after its first frame.
    Engine::Handle<Player> MakeRider(const std::shared_ptr<Kelm::Rider>& record,
                                     const std::shared_ptr<Kelm::Team>& team = nullptr,
                                     Kelm::Discipline discipline = Kelm::Discipline::Road) {
        Engine::Handle<Engine::GameObject> made = runtime->Scenes().Instantiate("RiderNew");
        EXPECT_TRUE(made);
        if (!made)
            return {};
        // Noted before the rider is set up, so that teardown reaches it whatever happens later in
        // the test.
        riders.push_back(made);
        Engine::Handle<Player> player = made->GetComponent<Player>();
        player->IdentifyAs(record, team, discipline, {});
        runtime->Step(0.02f);
        return player;
    }

    static std::shared_ptr<Kelm::Rider> Record(const std::string& id) {
        auto rider = std::make_shared<Kelm::Rider>();
        rider->id = id;
        rider->firstName = "First";
        rider->lastName = id;
        return rider;
    }

    static Engine::GameObject& At(Player& player, const std::string& path) {
        Engine::Transform* found = player.gameObject->transform.Find(path);
        // A reference cannot stand for "not found", so a wrong path throws, and the test fails
        // with the path in its message.
        if (found == nullptr)
            throw std::runtime_error("no " + path);
        return *found->gameObject;
    }

    std::vector<Engine::Handle<Engine::GameObject>> riders;
};
