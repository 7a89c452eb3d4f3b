// One career race headless, the way a player rides it: the start from the race screen, the
// roll-out, the race ridden to the line, the quit, the podium and its quit, and the start
// menu back, with the result, the prize money and the season points in the player's files.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "Scripts/Content/Career/Season.h"
#include "Scripts/Content/KredoTransaction.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "WorldFixture.h"
#include "engine/Engine.h"
#include "support/TestMapRecords.h"
#include "support/WrittenRecords.h"

TEST(CareerRace, FromTheRaceStartToThePodiumAndBackToTheStartMenu) {
    Engine::Runtime runtime;
    ASSERT_TRUE(BootToStartMenu(runtime));
    World& world = *World::Instance();
    Vendor& store = *Vendor::Instance();
    LoadTestMapRecords(store);

    // The career: its first season, the player's team with a balance, a rival team.
    store.myPlayerData = std::make_shared<Kelm::PlayerData>();
    store.myPlayerData->id = 7900;
    store.myPlayerData->campaign.teamId = "career";
    store.myPlayerData->campaign.currentSeason = 0;
    store.careerSeasons = {std::make_shared<Kelm::Career::Season>()};
    store.careerSeasons.front()->Number = 1;
    std::vector<std::shared_ptr<Kelm::Rider>> entrants;
    for (const char* id : {"career", "rival"}) {
        auto team = std::make_shared<Kelm::Team>();
        team->id = id;
        team->name = std::string(id) + " team";
        team->created = true;
        team->kredos = 5000;
        store.teams.Set(id, team);
        for (int r = 0; r < 2; ++r) {
            auto rider = AddStoredRider(store, std::string(id) + "-" + std::to_string(r), id);
            rider->created = true;
            rider->stats.ftp = 4.5f + 0.2f * static_cast<float>(r);
            entrants.push_back(rider);
        }
    }
    std::shared_ptr<Kelm::Team> career = store.teams.Get("career");
    std::shared_ptr<Kelm::Race> race = store.races.Get("RidersParadise-Classic");
    ASSERT_TRUE(race);
    // The career's entry: the race's entrants are the field, which sizes its points and prizes.
    race->entrants.clear();
    for (const auto& rider : entrants)
        race->entrants.push_back(rider->id);

    // The player follows his riders as the team car: every rider is ridden by the game.
    auto session =
        world.StartRacing(race, nullptr, entrants, 36000, Kelm::Weather::Clear, 0, 0, 1, 0, 10);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RideUntil(
        runtime,
        [&] { return session->loaded && !world.WaitingForPlayerReady && !world.SceneLoading; },
        600));
    ASSERT_EQ(session->players.size(), entrants.size());

    world.RollOut();
    ASSERT_TRUE(RideUntil(
        runtime, [&] { return session->EveryoneFinished(); }, 900))
        << session->results.size() << " of " << entrants.size() << " finished";
    for (const Engine::Handle<Player>& player : session->players)
        EXPECT_TRUE(player->riderAI->finished);

    // The quit, answered yes: the race is finished and the podium comes up.
    world.QuitToMainMenu();
    ASSERT_NE(GameUI::Instance(), nullptr);
    GameUI::Instance()->ConfirmChoice();
    ASSERT_TRUE(RideUntil(
        runtime, [&] { return world.PodiumActive; }, 30));
    std::shared_ptr<Kelm::RaceResult> result = session->raceResult;
    ASSERT_TRUE(result);
    ASSERT_EQ(result->results.size(), entrants.size());
    EXPECT_EQ(result->season, 1);

    // The podium's quit leaves the world for the start menu.
    world.QuitSessionTap();
    ASSERT_TRUE(RideUntil(
        runtime,
        [&] {
            return !world.Unloading() && !world.Session() &&
                   runtime.Scenes().GetSceneByName("StartMenu") != nullptr;
        },
        60));
    EXPECT_FALSE(world.PodiumActive);
    EXPECT_TRUE(runtime.FindObjectsOfType<Player>(true).empty());

    // The result file, the team's prize money and season points, the riders' results.
    const Engine::JsonNode written =
        WrittenRecord(store, store.myPlayerData->id, "raceresults", result->id);
    ASSERT_FALSE(written.is_null());
    ASSERT_EQ(written["results"].size(), entrants.size());
    int prize = 0, points = 0;
    for (const Kelm::SessionResult& row : result->results) {
        if (row.teamId == "career") {
            prize += row.prizeMoney;
            points += row.seasonPoints;
        }
    }
    // A field of four on a short route is worth a prize but too little for whole points.
    EXPECT_GT(result->results.front().prizeMoney, 0);
    EXPECT_EQ(career->kredos, 5000 + prize);
    EXPECT_EQ(career->seasonPoints, points);
    if (prize > 0) {
        ASSERT_FALSE(career->transactions.empty());
        EXPECT_EQ(career->transactions.back().amount, prize);
        EXPECT_EQ(career->transactions.back().reference,
                  Kelm::KredoTransactionReference::PrizeMoney);
    }
    const Engine::JsonNode savedTeam =
        WrittenRecord(store, store.myPlayerData->id, "teams", "career");
    EXPECT_EQ(savedTeam["kredos"], career->kredos);
    EXPECT_EQ(savedTeam["seasonPoints"], points);
    for (const auto& rider : entrants) {
        ASSERT_EQ(rider->results.size(), 1u) << rider->id;
        EXPECT_EQ(rider->results.front(), result->id);
        EXPECT_EQ(WrittenRecord(store, store.myPlayerData->id, "riders", rider->id)["results"][0],
                  result->id);
    }
}
