// The podium ceremony on the podium template: who stands where, what they wear, and the
// label, fireworks and camera of each kind of podium.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/UI/UINametag.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/SessionRacing.h"
#include "WorldFixture.h"
#include "engine/Animation/Animation.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/ParticleSystem.h"
#include "engine/Services/ContentIndex.h"
#include "engine/UI/Text.h"

namespace {

// The world and camera manager of the base object, the stored races "Tour" (a stage race)
// and "Classic" (a one-day race), and the podium made from its template.
struct PodiumTest : WorldFixture {
    // Both are plain pointers to components owned by runtime objects, so they are valid only while
    // those objects live.
    CameraManager* cameras = nullptr;
    Podium* podium = nullptr;
    std::shared_ptr<Kelm::Race> tour, stage, classic;

    // The order matters: the base world comes first, the content index must exist before a
    // template can be made by name, and the camera manager must be there before the podium's first
    // frame, when the podium camera registers itself. The closing step runs that first frame.
    void SetUp() override {
        WorldFixture::SetUp();
        runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
        cameras = runtime.Find("Game")->AddComponent<CameraManager>().Get();
        tour = AddRace("tour", "Tour of the Coast", Kelm::RaceTypes::StageRace);
        stage = AddRace("tour-stage1", "Stage 1", Kelm::RaceTypes::Stage);
        // The link to the parent is what lets a podium held after a stage show the tour's name and
        // the tour's jerseys.
        stage->parentRaceId = tour->id;
        classic = AddRace("classic", "Coast Classic", Kelm::RaceTypes::OneDayRace);
        Engine::Handle<Engine::GameObject> made = runtime.Scenes().Instantiate("PodiumOfficial");
        ASSERT_TRUE(made);
        podium = made->GetComponent<Podium>().Get();
        ASSERT_NE(podium, nullptr);
        runtime.Step();
    }

    std::shared_ptr<Kelm::Race> AddRace(const std::string& id, const std::string& name,
                                        Kelm::RaceTypes type) {
        auto race = std::make_shared<Kelm::Race>();
        race->id = id;
        race->name = name;
        race->type = type;
        race->SetNewRaceDefaults();
        // The name is set again so that it holds whatever the defaults may have written. The type
        // has to be set before the defaults are asked for.
        race->name = name;
        store->races.Set(id, race);
        return race;
    }

    // A racing session of the race, made the world's, with an empty race result.
    std::shared_ptr<Kelm::SessionRacing> Race(const std::shared_ptr<Kelm::Race>& race) {
        // The session gets no riders of its own; the tests decide who is on the podium through the
        // result rows alone.
        auto racing = std::make_shared<Kelm::SessionRacing>(
            nullptr, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{},
            32400.0f, Kelm::Weather::Clear, race);
        racing->raceResult = std::make_shared<Kelm::RaceResult>();
        // Both pointers are set to the same session, so code that reads either one sees this race.
        world->session = racing;
        world->racingSession = racing;
        return racing;
    }

    // Only the id is filled in. A rider's place comes from the position of the row in its list,
    // not from a time or points in it.
    static Kelm::TimeResult Row(const std::string& riderId) {
        Kelm::TimeResult row;
        row.riderId = riderId;
        return row;
    }
    static Kelm::PointsResult PointsRow(const std::string& riderId) {
        Kelm::PointsResult row;
        row.riderId = riderId;
        return row;
    }

    // Looks up a rider by the name its step gives it, so null means that the step is empty. It
    // does not rely on podiumPlayers, which has no gaps for empty steps.
    Player* OnStep(int place) const {
        Engine::Transform* found = podium->transform->Find("PodiumPlayer" + std::to_string(place));
        return found ? found->gameObject->GetComponent<Player>().Get() : nullptr;
    }

    std::string Label() const {
        return podium->transform->Find(Podium::LabelPath)
            ->gameObject->GetComponent<Engine::Text>()
            ->text;
    }

    // True only when all three are present and playing; a single silent or missing one makes the
    // answer false.
    bool FireworksPlaying() const {
        for (const auto* firework : {&podium->firework1, &podium->firework2, &podium->firework3}) {
            if (!firework->Get() || !(*firework)->IsPlaying())
                return false;
        }
        return true;
    }
};

}  // namespace

TEST_F(PodiumTest, WithoutASessionThereIsNoPodium) {
    EXPECT_FALSE(podium->Setup());
    EXPECT_TRUE(podium->podiumPlayers.empty());
}

// Fewer finishers than steps is a normal case: Setup succeeds, and the riders that exist are fully
// dressed and placed.
TEST_F(PodiumTest, TwoClassifiedRidersFillTwoStepsAndLeaveTheThirdEmpty) {
    auto team = AddTeam("blue", "Blue");
    team->kit.eyewear = "KitEyewear_Blue";
    AddRider("winner", "blue");
    AddRider("second", "blue");
    auto racing = Race(stage);
    racing->raceResult->gcResults = {Row("winner"), Row("second")};
    podium->mode = Kelm::PodiumMode::GC;

    ASSERT_TRUE(podium->Setup());
    ASSERT_EQ(podium->podiumPlayers.size(), 2u);
    EXPECT_EQ(OnStep(3), nullptr);
    for (int place : {1, 2}) {
        SCOPED_TRACE(place);
        Player* placed = OnStep(place);
        ASSERT_NE(placed, nullptr);
        // With no gaps in the results, the list index is the place minus one. This does not hold
        // when a row is skipped.
        EXPECT_TRUE(placed == podium->podiumPlayers[place - 1].Get());
        EXPECT_EQ(placed->rider->id, place == 1 ? "winner" : "second");
        EXPECT_TRUE(placed->team == team);
        EXPECT_TRUE(placed->PodiumMode);
        // The component is switched off, so its own frame updates do not run while the rider
        // stands on the step.
        EXPECT_FALSE(placed->Enabled());
        EXPECT_FALSE(placed->Nametag);
        EXPECT_EQ(placed->HelmetOverride, "");
        // The team kit names eyewear, so that is worn instead of the podium's default glasses.
        EXPECT_EQ(placed->EyewearOverride, "KitEyewear_Blue");
        Engine::Transform* marker =
            podium->transform->Find("Container/Marker" + std::to_string(place));
        EXPECT_LT((placed->transform->Position() - marker->Position()).Magnitude(), 1e-3f);
        // The rider takes the marker's position but hangs directly below the podium, which is also
        // where OnStep searches.
        EXPECT_TRUE(placed->transform->Parent() == podium->transform);
    }
    // Only the winner celebrates, on the upper animation layer.
    auto winnerAnimation = OnStep(1)->gameObject->GetComponentInChildren<Engine::Animation>(true);
    // The search includes inactive children, so the animation is found even if its object is
    // hidden.
    ASSERT_TRUE(winnerAnimation);
    EXPECT_TRUE(winnerAnimation->IsPlaying(Podium::WinnerClip));
    EXPECT_EQ(winnerAnimation->GetState(Podium::WinnerClip)->layer, Podium::WinnerLayer);
    EXPECT_FALSE(OnStep(2)->gameObject->GetComponentInChildren<Engine::Animation>(true)->IsPlaying(
        Podium::WinnerClip));

    // The session runs "Stage 1", but the general classification belongs to the parent race, so
    // the label carries the tour's name.
    EXPECT_EQ(Label(), "Tour of the Coast - General Classification");
    EXPECT_TRUE(FireworksPlaying());
    EXPECT_FALSE(cameras->TVMode);
    EXPECT_TRUE(cameras->activeCamera == podium->camera);

    // The riders stand still on their steps, at their finest level of detail.
    const Engine::Vector3 before = OnStep(1)->transform->Position();
    // Forty frames of 0.05 make two seconds, long enough for leftover riding movement to show as a
    // change of position.
    for (int frame = 0; frame < 40; ++frame)
        runtime.Step(0.05f);
    Player* winner = OnStep(1);
    EXPECT_LT((winner->transform->Position() - before).Magnitude(), 1e-3f);
    for (const auto& group : winner->gameObject->GetComponentsInChildren<Engine::LODGroup>(true))
        EXPECT_EQ(group->ForcedLevel(), 0);
}

TEST_F(PodiumTest, LabelAndFireworksOfEachKindOfPodium) {
    struct Case {
        const char* name;
        Kelm::PodiumMode mode;
        bool oneDay;
        std::string label;
        bool fireworks;
    };
    // In Result mode the label starts with the name of the race itself, even for a stage, and both
    // separators stay although nothing follows them.
    const Case cases[] = {
        // A one-day race has no general classification: an empty podium, still celebrated.
        {"one-day GC", Kelm::PodiumMode::GC, true, "Coast Classic - General Classification", true},
        {"stage result", Kelm::PodiumMode::Result, false, "Stage 1 -  - ", false},
        {"one-day result", Kelm::PodiumMode::Result, true, "Coast Classic -  - ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Race(c.oneDay ? classic : stage);
        // The first case leaves the fireworks running, so they are stopped here; otherwise the
        // later cases would still see them playing.
        for (const auto* firework : {&podium->firework1, &podium->firework2, &podium->firework3})
            (*firework)->Stop();
        podium->mode = c.mode;
        // A podium without riders is still a success; Setup returned false in the test without a
        // session.
        ASSERT_TRUE(podium->Setup());
        EXPECT_TRUE(podium->podiumPlayers.empty());
        EXPECT_EQ(Label(), c.label);
        EXPECT_EQ(FireworksPlaying(), c.fireworks);
    }
}

// The first rider leads two classifications and must wear the general leader's jersey. The second
// is only runner-up in the sprint and gets none. The third leads mountains and youth and wears the
// jersey of the competition at index 2, so just one jersey is chosen per rider.
TEST_F(PodiumTest, LeadersWearTheirJerseysAndTheGeneralLeadersWins) {
    auto team = AddTeam("plain", "Plain");  // a kit without eyewear
    AddRider("gc-and-sprint", "plain");
    AddRider("nobody");
    // No team with this id is added, so the rider has to be placed without one.
    AddRider("kom-and-youth", "gone-team");
    auto racing = Race(stage);
    racing->raceResult->gcResults = {Row("gc-and-sprint"), Row("nobody"), Row("kom-and-youth")};
    racing->raceResult->sprintResults = {PointsRow("gc-and-sprint"), PointsRow("nobody")};
    racing->raceResult->mountainsResults = {PointsRow("kom-and-youth")};
    racing->raceResult->youthResults = {Row("kom-and-youth"), Row("gc-and-sprint")};
    podium->mode = Kelm::PodiumMode::GC;
    ASSERT_TRUE(podium->Setup());

    struct Case {
        int place;
        std::optional<std::string> jersey;
    };
    const Case cases[] = {
        {1, tour->competitions[0].name},
        {2, std::nullopt},
        {3, tour->competitions[2].name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        Player* placed = OnStep(c.place);
        ASSERT_NE(placed, nullptr);
        // This stops the test on a mismatch, so the jersey is read below only when both sides have
        // one.
        ASSERT_EQ(placed->CompetitionJersey.has_value(), c.jersey.has_value());
        if (c.jersey)
            EXPECT_EQ(placed->CompetitionJersey->name, *c.jersey);
        // Without a team, or a team kit without eyewear, the podium's own glasses.
        EXPECT_EQ(placed->EyewearOverride, Podium::DefaultEyewear);
    }
}

// A skipped row keeps its place: the third rider stays on step 3 and does not move up, although it
// is the only entry in podiumPlayers.
TEST_F(PodiumTest, RowsWithoutARiderLeaveTheirStepEmpty) {
    AddRider("third");
    auto racing = Race(stage);
    Kelm::TimeResult noId = Row("");
    racing->raceResult->gcResults = {Row("deleted-rider"), noId, Row("third")};
    // The missing general leader must not be looked at either.
    racing->raceResult->sprintResults = {PointsRow("deleted-rider")};
    podium->mode = Kelm::PodiumMode::GC;

    ASSERT_TRUE(podium->Setup());
    EXPECT_EQ(OnStep(1), nullptr);
    EXPECT_EQ(OnStep(2), nullptr);
    ASSERT_NE(OnStep(3), nullptr);
    EXPECT_EQ(OnStep(3)->rider->id, "third");
    EXPECT_FALSE(OnStep(3)->CompetitionJersey.has_value());
    EXPECT_EQ(podium->podiumPlayers.size(), 1u);
    // A few frames are run over the podium with gaps, so that frame code counting on a rider for
    // each step would fail here.
    runtime.RunFrames(3);
}

TEST_F(PodiumTest, OnlineRidersWearTheirOwnKitsAndNoJerseys) {
    auto racing = Race(stage);
    racing->online = true;
    auto online = std::make_shared<Kelm::OnlinePlayer>();
    // This rider is not added to the stored ones; it can be reached only through the profile
    // attached to the result row.
    online->rider = std::make_shared<Kelm::Rider>();
    online->rider->id = "online-rider";
    online->kit.jersey = "KitJerseys_Own";
    online->kit.eyewear = "KitEyewear_Own";
    online->kit.helmet = "KitHelmets_Own";
    online->ttKit.skinsuit = "KitSkinsuits_Own";
    Kelm::TimeResult row = Row("online-rider");
    row.onlinePlayer = online;
    // A row whose online profile is gone is skipped like a deleted rider.
    racing->raceResult->gcResults = {row, Row("offline-id")};
    // Leading the sprint would earn a jersey offline, which makes the missing jersey below a
    // result of the online session.
    racing->raceResult->sprintResults = {PointsRow("online-rider")};
    podium->mode = Kelm::PodiumMode::GC;

    ASSERT_TRUE(podium->Setup());
    Player* placed = OnStep(1);
    ASSERT_NE(placed, nullptr);
    // The placed rider must use the very record of the profile, not an equal copy.
    EXPECT_TRUE(placed->rider == online->rider);
    // The override has to exist before its jersey is read, so a missing one ends the test here.
    // The time trial override is guarded in the same way.
    ASSERT_TRUE(placed->KitOverrideRoad);
    EXPECT_EQ(placed->KitOverrideRoad->jersey, "KitJerseys_Own");
    ASSERT_TRUE(placed->KitOverrideTT);
    EXPECT_EQ(placed->KitOverrideTT->skinsuit, "KitSkinsuits_Own");
    EXPECT_EQ(placed->HelmetOverride, "");
    EXPECT_EQ(placed->EyewearOverride, "KitEyewear_Own");
    EXPECT_FALSE(placed->CompetitionJersey.has_value());
    EXPECT_EQ(OnStep(2), nullptr);
}

TEST_F(PodiumTest, ASecondSetupReplacesTheRidersOfTheFirst) {
    AddRider("a");
    AddRider("b");
    auto racing = Race(stage);
    racing->raceResult->gcResults = {Row("a"), Row("b")};
    podium->mode = Kelm::PodiumMode::GC;
    ASSERT_TRUE(podium->Setup());
    // Rider b moves from step 2 to step 1, so an old rider left in either place would be noticed.
    racing->raceResult->gcResults = {Row("b")};
    ASSERT_TRUE(podium->Setup());
    // The frame gives the riders of the first Setup time to disappear before they are counted.
    runtime.Step();
    ASSERT_EQ(podium->podiumPlayers.size(), 1u);
    // Inactive objects are counted too, so old riders that were merely hidden would also fail this
    // check.
    EXPECT_EQ(runtime.FindObjectsOfType<Player>(true).size(), 1u);
    EXPECT_EQ(OnStep(1)->rider->id, "b");
    EXPECT_EQ(OnStep(2), nullptr);
}

TEST_F(PodiumTest, TheCameraPanStartsOverFromItsBeginning) {
    Engine::Handle<Engine::Animation> pan =
        podium->camera->gameObject->GetComponent<Engine::Animation>();
    ASSERT_TRUE(pan);
    podium->StartCameraPan();
    // Twenty frames of 0.1 bring the pan to about two seconds, clearly past the one second checked
    // next.
    for (int frame = 0; frame < 20; ++frame)
        runtime.Step(0.1f);
    ASSERT_TRUE(pan->IsPlaying(Podium::CameraPanClip));
    EXPECT_GT(pan->GetState(Podium::CameraPanClip)->time, 1.0f);
    podium->StartCameraPan();
    EXPECT_TRUE(pan->IsPlaying(Podium::CameraPanClip));
    // No frame runs between the restart and this check, so the time must be exactly zero. Starting
    // a clip that already plays without rewinding it would leave it near two seconds.
    EXPECT_EQ(pan->GetState(Podium::CameraPanClip)->time, 0.0f);
}

TEST_F(PodiumTest, TheFirstPodiumIsTheOnlyOne) {
    EXPECT_EQ(Podium::Instance(), podium);
    // Its camera was registered on its first frame.
    EXPECT_TRUE(cameras->FindCamera("PodiumCamera") == podium->camera);
    // The second podium has to remove itself within one frame: its handle turns empty while
    // Instance still gives the first.
    Engine::Handle<Engine::GameObject> second = runtime.Scenes().Instantiate("PodiumOfficial");
    runtime.Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(Podium::Instance(), podium);
}
