/*
 * Checks the multiplayer records on their own, with no game or server running: ranks worked out
 * from experience, what crosses JSON in either direction, copying, and how an event's date decides
 * whether it can be joined. Each test builds its own records, so the order they run in does not
 * matter. Several of the values checked are derived and not stored, such as the rank from xp and
 * the race id from the event id.
 */
#include <gtest/gtest.h>

#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "engine/Services/Json.h"

namespace {

using Kelm::OnlinePlayer;

TEST(OnlinePlayer, RankFollowsExperienceAndStopsAtOneHundred) {
    struct Case {
        int xp, rank;
    };
    // The thresholds follow 100 * (rank - 1)^2: rank 3 starts at 100 * 4 = 400 and rank 100 at 100
    // * 9801 = 980100. Each boundary is tried one point below and exactly on it.
    for (const Case c : {Case{0, 1}, Case{99, 1}, Case{100, 2}, Case{399, 2}, Case{400, 3},
                         Case{980099, 99}, Case{980100, 100}, Case{50000000, 100}}) {
        OnlinePlayer player;
        player.xp = c.xp;
        EXPECT_EQ(player.Rank(), c.rank) << c.xp;
    }
    EXPECT_EQ(OnlinePlayer::XPRequiredForRank(1), 0);
    EXPECT_EQ(OnlinePlayer::XPRequiredForRank(100), 980100);
    EXPECT_EQ(OnlinePlayer::RankForXP(0), 1);
    EXPECT_EQ(OnlinePlayer::RankForXP(399), 2);
    EXPECT_EQ(OnlinePlayer::RankForXP(400), 3);
    // The static conversion has no ceiling: 1000000 gives 101 here, while Rank() on a player stops
    // at 100.
    EXPECT_EQ(OnlinePlayer::RankForXP(1000000), 101);
    EXPECT_EQ(OnlinePlayer{}.CategoryLetter(), "D");
}

TEST(OnlinePlayer, JsonUsesTheExchangedKeysAndIgnoresWhatTheServerOwnsOnReading) {
    OnlinePlayer player;
    player.id = 12;
    player.xp = 150;
    player.category = Kelm::RiderCategory::B;
    player.friends = {3, 4};
    player.inventory = {"helmet"};
    player.startSlot = Engine::DateTime(2026, 5, 1, 10, 0, 0);
    player.rider = std::make_shared<Kelm::Rider>();
    player.rider->firstName = "Ana";
    const Engine::JsonNode json = Engine::Json::ToJson(player);
    EXPECT_EQ(json["category"], 2);
    EXPECT_EQ(json["Rank"], 2);
    EXPECT_EQ(json["CategoryLetter"], "B");
    EXPECT_TRUE(json.contains("startSlot"));
    EXPECT_FALSE(json.contains("Spline"));

    Engine::JsonNode edited = json;
    // A rank in the text must not win over xp: 150 xp still reads back as rank 2, not 77. The
    // unknown key must not make reading fail.
    edited["Rank"] = 77;
    edited["unknownKey"] = true;
    OnlinePlayer read;
    Engine::Json::FromJson(edited, read);
    EXPECT_EQ(read.Rank(), 2);
    EXPECT_EQ(read.friends, player.friends);
    ASSERT_TRUE(read.rider);
    EXPECT_EQ(read.rider->firstName, "Ana");
    EXPECT_EQ(read.startSlot, player.startSlot);
}

TEST(OnlinePlayer, CloneIsDeep) {
    OnlinePlayer player;
    player.friends = {9};
    player.rider = std::make_shared<Kelm::Rider>();
    player.tf = 0.25f;
    player.fwd = false;
    const OnlinePlayer copy = player.Clone();
    EXPECT_EQ(copy.friends, player.friends);
    EXPECT_EQ(copy.tf, 0.25f);
    EXPECT_FALSE(copy.fwd);
    ASSERT_TRUE(copy.rider);
    // The pointers must differ, or an edit to the copy's rider would change the original too.
    EXPECT_NE(copy.rider, player.rider);
}

TEST(OnlineEvent, ReadsTheListedKeysAndAnUnreadableDateCountsAsStarted) {
    Kelm::OnlineEvent event;
    ASSERT_TRUE(Engine::Json::FromText(
        R"({"id":5,"name":"Hill","datetime":"not a date","format":1,"mapId":"M",
            "routeId":"R","Server":{"Host":"127.0.0.1","Port":4100,"Users":2},
            "categories":["A","B"],"extra":1})",
        event));
    EXPECT_EQ(event.id, 5);
    EXPECT_EQ(event.Server.Port, 4100);
    EXPECT_EQ(event.categories.size(), 2u);
    EXPECT_TRUE(event.Started());
    EXPECT_TRUE(event.JoinAvailable());
    EXPECT_EQ(event.Discipline(), Kelm::Discipline::TimeTrial);
    const Kelm::Race race = event.Race();
    EXPECT_EQ(race.id, "RaceEvent_5");
    EXPECT_EQ(race.routeId, "R");

    // A readable date far in the future turns both answers round, which shows that they follow the
    // date and not some other field.
    event.datetime = "2999-01-01T10:00:00Z";
    EXPECT_FALSE(event.Started());
    EXPECT_FALSE(event.JoinAvailable());
}

TEST(FreeRideMeta, NoRouteUntilOneIsChosen) {
    Kelm::FreeRideMeta ride;
    Kelm::Population rider;
    ASSERT_TRUE(
        Engine::Json::FromText(R"({"id":3,"name":"Bo","country":"NL","rank":4,"tp":true})", rider));
    EXPECT_EQ(rider.rank, 4);
    EXPECT_TRUE(rider.tp);
    EXPECT_TRUE(ride.routeId.empty());
}

}  // namespace
