/*
 * Drives the kit shop's two ways of buying. A career purchase charges the team, books the
 * transaction, adds the item and saves at once, while an online purchase only sends a request and
 * waits for the server's event. The fixture supplies one item costing 1500 at rank 10 and counts
 * callbacks. Log captures show which notice the player was given, and RecordingClient takes the
 * place of the server connection.
 */
#include <gtest/gtest.h>

#include "CareerFixture.h"
#include "Scripts/Content/GameStore.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Core/DataManagement.h"
#include "Scripts/Online/OnlineStoreClient.h"
#include "engine/Core/Log.h"
#include "engine/Services/FileSystem.h"

using Kelm::GameStore;

namespace {

// Records what the store asks of the game-server client.
class RecordingClient : public OnlineStoreClient {
public:
    // The store reaches its client through this registration, so it has one exactly as long as
    // this object lives; a test that creates none sees the path without a client.
    RecordingClient() { Register(this); }
    ~RecordingClient() override { Unregister(this); }
    void SendPurchaseItem(const Kelm::KitItem& kitItem) override { sent.push_back(kitItem.id); }
    // Keeps the action without running it, so that a test can play the server's answer itself by
    // calling listener. A second registration replaces the first.
    void SetEventListener(const std::string& eventName, std::function<void()> action) override {
        listened = eventName;
        listener = std::move(action);
    }
    std::vector<std::string> sent;
    std::string listened;
    std::function<void()> listener;
};

struct GameStoreFixture : CareerFixture {
    std::shared_ptr<Kelm::KitItem> item = std::make_shared<Kelm::KitItem>();
    int callbacks = 0;
    GameStore::OnItemPurchased count = [this] { ++callbacks; };

    void SetUp() override {
        CareerFixture::SetUp();
        item->id = "helmet";
        item->name = "Aero Helmet";
        item->cost = 1500;
        item->rank = 10;
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        // The user id picks the data folder in which the purchase test looks for the saved team
        // file.
        store.myPlayerData->id = 42;
    }

    std::shared_ptr<Kelm::Team> TeamWithRiders(int riders, int kredos) {
        auto team = AddTeam("t");
        team->created = true;
        team->kredos = kredos;
        for (int i = 0; i < riders; ++i) {
            AddRider("r" + std::to_string(i), "t");
        }
        return team;
    }
};

struct QuantityCase {
    int riders;
    GameMode mode;
    int quantity;
};

class CareerQuantity : public GameStoreFixture,
                       public ::testing::WithParamInterface<QuantityCase> {};

TEST_P(CareerQuantity, TwoPerRiderInTheCareer) {
    world->gameMode = GetParam().mode;
    EXPECT_EQ(GameStore::CareerQuantity(*TeamWithRiders(GetParam().riders, 0)),
              GetParam().quantity);
}

// Two for each rider, so 8 riders make 16. A team without riders still buys 1, as a quantity of 0
// would cost nothing, and in multiplayer the number of riders plays no part.
INSTANTIATE_TEST_SUITE_P(Table, CareerQuantity,
                         ::testing::Values(QuantityCase{8, GameMode::Campaign, 16},
                                           QuantityCase{0, GameMode::Campaign, 1},
                                           QuantityCase{8, GameMode::Multiplayer, 1}));

TEST_F(GameStoreFixture, ACareerPurchaseChargesSavesTheTeamAndThenReports) {
    // Exactly enough: 16 x 1500 = 24000, so a purchase may bring the balance down to 0.
    auto team = TeamWithRiders(8, 24000);
    bool savedBeforeReport = false;
    const auto file = Kelm::DataManagement::GetUserDataPath(42) / "teams" / "t";
    GameStore::CompleteCareerPurchase(item, team, GameStore::CareerQuantity(*team), [&] {
        // Saves are written in the background: draining the queue here shows what was handed
        // to the writer before the report.
        store.FlushDataFiles();
        savedBeforeReport = Engine::FileSystem::IsFile(file);
        ++callbacks;
    });
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(savedBeforeReport);
    EXPECT_EQ(team->kredos, 0);
    ASSERT_FALSE(team->transactions.empty());
    EXPECT_EQ(team->transactions.back().amount, -24000);
    EXPECT_EQ(team->transactions.back().reference, Kelm::KredoTransactionReference::Equipment);
    EXPECT_EQ(team->inventory.back(), "helmet");
}

TEST_F(GameStoreFixture, AShortTeamIsToldTheMissingAmountAndNotCharged) {
    auto team = TeamWithRiders(8, 23999);
    Engine::LogCapture log;
    GameStore::CompleteCareerPurchase(item, team, 16, count);
    EXPECT_TRUE(log.Contains("The team needs €1 more kredos to buy this item"));
    // The callback runs after this refusal too, so being called back doesn't mean that the item
    // was bought; the inventory tells that.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(team->kredos, 23999);
    EXPECT_TRUE(team->inventory.empty());
    team->kredos = 0;
    // With this switch on, the item is handed over without a charge, even at a balance of 0.
    world->TEST_EDIT_ALL = true;
    GameStore::CompleteCareerPurchase(item, team, 16, count);
    EXPECT_EQ(team->kredos, 0);
    EXPECT_EQ(team->inventory, (std::vector<std::string>{"helmet"}));
}

TEST_F(GameStoreFixture, AnOwnedItemIsRefusedBeforeThePurchaseScreen) {
    // Two riders need 4 x 1500 = 6000, well within the balance, so ownership alone can cause the
    // refusal.
    auto team = TeamWithRiders(2, 100000);
    team->inventory = {"helmet"};
    Engine::LogCapture log;
    GameStore::BuyKitItem(item, team, count);
    EXPECT_TRUE(log.Contains("This item is already in the team's inventory"));
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(team->kredos, 100000);
}

// The purchase screen stays open while the team can change: a second confirmation of an item
// the team now holds neither charges it again nor adds the item twice.
TEST_F(GameStoreFixture, AConfirmationForAnItemNowHeldChargesNothing) {
    auto team = TeamWithRiders(1, 10000);
    GameStore::CompleteCareerPurchase(item, team, 2, count);
    // 2 x 1500 = 3000 has gone. The 7000 left would pay for the item again, so only the ownership
    // check can stop the second call.
    ASSERT_EQ(team->kredos, 7000);
    const auto bookings = team->transactions.size();
    Engine::LogCapture log;
    GameStore::CompleteCareerPurchase(item, team, 2, count);
    EXPECT_TRUE(log.Contains("This item is already in the team's inventory"));
    EXPECT_EQ(team->kredos, 7000);
    EXPECT_EQ(team->transactions.size(), bookings);
    EXPECT_EQ(team->inventory, (std::vector<std::string>{"helmet"}));
    EXPECT_EQ(callbacks, 1);
}

struct OnlineRefusal {
    const char* name;
    int kredos;
    int rank;
    GameMode mode;
    bool owned;
    const char* notice;
};

class OnlineRefusals : public GameStoreFixture,
                       public ::testing::WithParamInterface<OnlineRefusal> {};

TEST_P(OnlineRefusals, AreNoticesThatSendNothing) {
    const OnlineRefusal& c = GetParam();
    RecordingClient client;
    store.myOnlinePlayer = std::make_shared<Kelm::OnlinePlayer>();
    store.myOnlinePlayer->kredos = c.kredos;
    // Rank is reached through experience points, so the test sets the points that the wanted rank
    // requires.
    store.myOnlinePlayer->xp = Kelm::OnlinePlayer::XPRequiredForRank(c.rank);
    if (c.owned) {
        store.myOnlinePlayer->inventory = {"helmet"};
    }
    world->gameMode = c.mode;
    Engine::LogCapture log;
    GameStore::BuyKitItem(item, store.myPlayerData, true, count);
    EXPECT_TRUE(log.Contains(c.notice)) << c.notice;
    EXPECT_TRUE(client.sent.empty());
    EXPECT_EQ(store.myOnlinePlayer->kredos, c.kredos);
}

// The owned and low-rank rows have kredos to spare, so money can't be the cause there. The last
// row is below rank 10 as well, but in Campaign mode the notice is about the missing 1500 - 500 =
// 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, OnlineRefusals,
    ::testing::Values(OnlineRefusal{"Owned", 5000, 50, GameMode::Multiplayer, true,
                                    "You already have this item"},
                      OnlineRefusal{"RankTooLow", 5000, 9, GameMode::Multiplayer, false,
                                    "You must be at rank 10 or more to unlock this item."},
                      OnlineRefusal{"Short", 500, 9, GameMode::Campaign, false,
                                    "You need €1,000 more kredos to buy this item"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameStoreFixture, AConfirmedOnlinePurchaseIsLeftToTheServer) {
    store.myOnlinePlayer = std::make_shared<Kelm::OnlinePlayer>();
    store.myOnlinePlayer->kredos = 1500;
    {
        // No game-server client yet: nothing is sent and nothing reports success.
        Engine::LogCapture log;
        GameStore::ConfirmOnlinePurchase(item, count);
        EXPECT_TRUE(log.Contains("no game-server client"));
        EXPECT_EQ(callbacks, 0);
    }
    RecordingClient client;
    store.myOnlinePlayer->kredos = 1499;  // dropped while the question was open
    // The balance is compared again on confirmation: 1499 is one short and sends nothing, while
    // 1500 is just enough.
    GameStore::ConfirmOnlinePurchase(item, count);
    EXPECT_TRUE(client.sent.empty());
    store.myOnlinePlayer->kredos = 1500;
    GameStore::ConfirmOnlinePurchase(item, count);
    EXPECT_EQ(client.sent, (std::vector<std::string>{"helmet"}));
    EXPECT_EQ(client.listened, "ItemPurchased");
    // Sending isn't buying: the callback has to wait for the ItemPurchased event, which the call
    // to listener plays below.
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(store.myOnlinePlayer->kredos, 1500) << "nothing is charged on the device";
    client.listener();
    EXPECT_EQ(callbacks, 1);
}

}  // namespace
