/*
 * Checks what happens when a rider record, a team and a discipline are bound to a Player, and what
 * the Player reports afterwards. Most tests build a Player, pass the record to IdentifyAs and then
 * read the fields that call should have filled, so the binding has to come before checks of kit,
 * name or weight. Kits and race numbers are asked for again after a single field changes, which
 * requires them to follow the current state without another binding. Where an effect arrives
 * later, the test steps the runtime by hand.
 */
#include <gtest/gtest.h>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Presentation/RaceNumber.h"
#include "Scripts/Presentation/RiderMorphs.h"
#include "Scripts/UI/UINametag.h"
#include "Scripts/World/SessionRacing.h"
#include "WorldFixture.h"

using PlayerTest = WorldFixture;

// The object is put together by hand so that its morph list holds one known entry, and the
// controller is already in place, before the record is bound.
TEST_F(PlayerTest, IdentifyAsBindsTheRecord) {
    auto team = AddTeam("blue", "Blue");
    auto rider = AddRider("rider-0042", "blue");
    rider->height = 1.9f;
    rider->weight = 80;
    rider->cadence = 95;
    // The number ends up as the suffix of the expression names, so 3 must give PexCasual3, PexOOS3
    // and PexVictory3.
    rider->pex = 3;
    rider->gender = Kelm::Gender::Female;
    rider->salary = 50000;
    auto object = runtime.CreateObject("Rider");
    object->AddComponent<RiderController>();
    RiderMorphTransform female;
    female.morphId = "female";
    object->AddComponent<RiderMorphs>()->riderMorphTransforms = {female};
    Engine::Handle<Player> player = object->AddComponent<Player>();
    auto tag = runtime.CreateObject("Tag")->AddComponent<UINametag>();
    player->IdentifyAs(rider, team, Kelm::Discipline::TimeTrial, tag);

    EXPECT_EQ(player->rider, rider);
    EXPECT_EQ(player->team, team);
    EXPECT_EQ(player->CurrentDiscipline(), Kelm::Discipline::TimeTrial);
    EXPECT_EQ(player->gameObject->name, "Rider_" + rider->GOBID());
    // A rider of 1.9 m and 80 kg is drawn about 3 percent larger, while the one of 1.75 m and 70
    // kg in a later test keeps scale one.
    EXPECT_NEAR(player->gameObject->transform.LocalScale().x, 1.031f, 1e-3f);
    EXPECT_EQ(player->weightKg, 80.0f);
    EXPECT_EQ(player->riderController->cadence, 95.0f);
    EXPECT_EQ(player->PedalExpressionsCasual, std::vector<std::string>{"PexCasual3"});
    EXPECT_EQ(player->PedalExpressionsOutOfSaddle, std::vector<std::string>{"PexOOS3"});
    EXPECT_EQ(player->PedalExpressionsVictory, std::vector<std::string>{"PexVictory3"});
    EXPECT_EQ(rider->_threadSafeSalaryValue, rider->SalaryValue());
    // The test sets no blend on the entry; 0.8 is expected for a female record and the morph id
    // "female".
    EXPECT_EQ(player->gameObject->GetComponent<RiderMorphs>()->riderMorphTransforms[0].blend, 0.8f);
    EXPECT_TRUE(tag->player == player);
}

// A second binding must leave nothing of the first behind, so the two teams differ in a jersey
// that is easy to tell apart.
TEST_F(PlayerTest, RebindingReplacesRecordTeamAndKit) {
    auto blue = AddTeam("blue", "Blue");
    blue->kit.jersey = "BlueJersey";
    auto red = AddTeam("red", "Red");
    red->kit.jersey = "RedJersey";
    Engine::Handle<Player> player = MakePlayer("Preview");
    // The empty handle stands for no name tag, which IdentifyAs has to accept.
    player->IdentifyAs(AddRider("a", "blue"), blue, Kelm::Discipline::Road, {});
    EXPECT_EQ(player->kit().jersey, "BlueJersey");
    auto second = AddRider("b", "red");
    player->IdentifyAs(second, red, Kelm::Discipline::Road, {});
    EXPECT_EQ(player->rider, second);
    EXPECT_EQ(player->team, red);
    EXPECT_EQ(player->kit().jersey, "RedJersey");
    EXPECT_EQ(player->gameObject->name, "Rider_" + second->GOBID());
}

TEST_F(PlayerTest, OwnRiderKeepsItsNameAndAverageRiderKeepsScaleOne) {
    auto rider = AddRider("me");
    rider->height = 1.75f;
    rider->weight = 70;
    // This name marks the player's own rider: binding must not rename it to the usual "Rider_"
    // form, and the world must return it as the active player.
    Engine::Handle<Player> player = MakePlayer(Player::MyPlayerName);
    player->IdentifyAs(rider, nullptr, Kelm::Discipline::Road, {});
    EXPECT_EQ(player->gameObject->name, "MyPlayer");
    EXPECT_FLOAT_EQ(player->gameObject->transform.LocalScale().y, 1.0f);
    EXPECT_TRUE(World::GetActivePlayer() == player);
}

TEST_F(PlayerTest, KitsWithoutATeamAndWithAUniqueJersey) {
    auto rider = AddRider("a");
    Engine::Handle<Player> player = MakePlayer();
    player->IdentifyAs(rider, nullptr, Kelm::Discipline::Road, {});
    const Kelm::Kit road = Kelm::Kit::DefaultKit();
    const Kelm::Kit tt = Kelm::Kit::DefaultTTKit();
    EXPECT_EQ(player->kit().jersey, road.jersey);
    EXPECT_EQ(player->kit().bike, road.bike);

    // The discipline is changed directly, without another IdentifyAs, so kit() has to work out the
    // outfit from the present value.
    player->discipline = Kelm::Discipline::TimeTrial;
    const Kelm::Kit worn = player->kit();
    EXPECT_EQ(worn.helmet, tt.helmet);
    EXPECT_EQ(worn.skinsuit, tt.skinsuit);
    EXPECT_EQ(worn.socks, tt.socks);
    EXPECT_EQ(worn.gloves, tt.gloves);
    EXPECT_EQ(worn.bike, tt.bike);
    EXPECT_EQ(worn.wheels, tt.wheels);
    // The time trial outfit has a skinsuit in place of jersey and shorts, and the shoes still come
    // from the road default.
    EXPECT_EQ(worn.eyewear, "");
    EXPECT_EQ(worn.shorts, "");
    EXPECT_EQ(worn.jersey, "");
    EXPECT_EQ(worn.shoes, road.shoes);

    player->discipline = Kelm::Discipline::Road;
    rider->uniqueJersey = "KitJerseys_Special";
    EXPECT_EQ(player->kit().jersey, "KitJerseys_Special");
    Kelm::Kit master;
    master.jersey = "Master";
    // The unique jersey is still set at this point, so the check proves that the master override
    // ranks above it.
    player->KitMasterOverride = master;
    EXPECT_EQ(player->kit().jersey, "Master");
}

TEST_F(PlayerTest, RaceNumberFromTheRecordElseEntrantOrder) {
    auto a = AddRider("a");
    auto b = AddRider("b");
    Engine::Handle<Player> player = MakePlayer();
    player->IdentifyAs(b, nullptr, Kelm::Discipline::Road, {});
    EXPECT_EQ(player->RaceNumber(), 0);  // not in a race

    auto race = std::make_shared<Kelm::Race>();
    race->id = "gp";
    race->entrants = {"a", "b"};
    world->racingSession = std::make_shared<Kelm::SessionRacing>(
        nullptr, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{a, b},
        0.0f, Kelm::Weather::Clear, race);
    world->session = world->racingSession;
    // Without a stored number the place among the entrants counts from one: b is at index 1 and
    // gets 2.
    EXPECT_EQ(player->RaceNumber(), 2);
    b->SetRaceNumberForRace(*race, 0, 17);
    EXPECT_EQ(player->RaceNumber(), 17);

    auto display = player->gameObject->AddComponent<RaceNumber>();
    player->raceNumberManager = display;
    // The number display is filled during a frame, not when it is assigned, so one step is needed
    // before reading it.
    runtime.Step();
    EXPECT_EQ(display->raceNumber, 17);
}

TEST_F(PlayerTest, LayerVisibilitySwitchesOnlyPlayerAndInvisibleLayers) {
    Engine::Handle<Player> player = MakePlayer();
    player->gameObject->layer = Player::PlayerLayer;
    auto body = runtime.CreateObject("Body", &player->gameObject->transform);
    body->layer = Player::PlayerLayer;
    // This child sits below a switched object but on a foreign layer, so the walk through the
    // hierarchy must pass it and leave it unchanged.
    auto other = runtime.CreateObject("Trigger", &body->transform);
    other->layer = 18;
    player->SetVisible(false);
    EXPECT_EQ(player->gameObject->layer, Player::InvisibleLayer);
    EXPECT_EQ(body->layer, Player::InvisibleLayer);
    EXPECT_EQ(other->layer, 18);
    player->SetVisible(true);
    EXPECT_EQ(body->layer, Player::PlayerLayer);
    EXPECT_EQ(other->layer, 18);

    player->ToggleDelayed(false, 0.5f);
    runtime.Step();
    EXPECT_EQ(body->layer, Player::PlayerLayer);
    // One frame was too short for the half second delay; sixty are enough for the switch to have
    // happened.
    runtime.RunFrames(60);
    EXPECT_EQ(body->layer, Player::InvisibleLayer);
}

TEST_F(PlayerTest, ItemWeightsAndAFirstUpdateThatAppliesEverything) {
    auto bike = std::make_shared<Kelm::KitItem>();
    bike->id = "TestBike";
    bike->weightKg = 7.5f;
    store->kitItems.Set(bike->id, bike);
    auto team = AddTeam("blue", "Blue");
    team->kit.bike = "TestBike";
    team->kit.wheels = "UnknownWheels";
    Engine::Handle<Player> player = MakePlayer();
    // The marker differs from both item ids used here, so the first update sees a change and looks
    // up the weights.
    EXPECT_EQ(player->lastBike, Player::NoItem);
    player->IdentifyAs(AddRider("a", "blue"), team, Kelm::Discipline::Road, {});
    EXPECT_EQ(player->lastBike, "TestBike");
    // An id with no stored item is still remembered as worn but weighs nothing, so the total is
    // the rider plus 7.5 kg for the bike.
    EXPECT_EQ(player->lastWheels, "UnknownWheels");
    EXPECT_EQ(player->bikeWeight, 7.5f);
    EXPECT_EQ(player->wheelsWeight, 0.0f);
    EXPECT_FLOAT_EQ(player->GetTotalWeightKg(), player->weightKg + 7.5f);
}

TEST_F(PlayerTest, DestroyingTheRiderTakesItsNameTag) {
    auto tag = runtime.CreateObject("Tag")->AddComponent<UINametag>();
    Engine::Handle<Player> player = MakePlayer();
    player->IdentifyAs(AddRider("a"), nullptr, Kelm::Discipline::Road, tag);
    runtime.Destroy(*player->gameObject);
    // The tag is never destroyed directly. Two frames leave time for its removal to follow the
    // rider's, after which the handle tests false.
    runtime.Step();
    runtime.Step();
    EXPECT_FALSE(tag);
}
