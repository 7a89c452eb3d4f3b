// Two players ride together through the real web service and the real game server on
// loopback: logins checked with keys the web login handed out, an event entered and joined,
// positions streamed, a chat line, and the quit statistics at the end.
#include <array>
#include <asio.hpp>
#include <chrono>
#include <map>

#include "Scripts/Online/GameMessages.h"
#include "Scripts/Online/GameServerClient.h"
#include "peers/GameServerPeer.h"
#include "web/WebFixture.h"

namespace {

namespace M = GameMessages;

// One player's two connections (login server and game server) and all they received.
struct Player : GameServerListener {
    std::string email;
    int userId = 0;
    std::string key;
    // Both clients have this one object as their listener, so a handler can tell the connections
    // apart only by the client passed to it.
    GameServerClient login{*this};
    GameServerClient game{*this};
    // Entries of the same type keep their order of arrival, which is what Last relies on; count
    // tells how often a type has come.
    std::multimap<GameMessage, Bytes> fromLogin, fromGame;
    std::vector<M::RiderState> states;
    // Counts both connections together, so a test that expects 1 must know which of the two it had
    // open.
    int lost = 0;

    // The sender is told by its address: what does not come from the login client is filed under
    // the game server.
    void HandleData(GameServerClient& connection, const GameFrame& frame) override {
        (&connection == &login ? fromLogin : fromGame).emplace(frame.Message(), frame.payload);
    }
    // Other kinds of datagram are dropped. The states stay in order of arrival, so the last one
    // for a rider is the newest received.
    void HandleUDPData(GameServerClient&, const GameFrame& datagram) override {
        if (datagram.Message() == GameMessage::RiderState) {
            states.push_back(M::RiderState::Decode(datagram.payload));
        }
    }
    void HandleConnectionLost(GameServerClient&) override { ++lost; }

    void Pump() {
        login.UpdateReadByFrame();
        game.UpdateReadByFrame();
    }
    // The default device makes the login server and the game server see the same one; a test of a
    // second device passes its own name.
    Bytes LoginPayload(const std::string& device = "device-1") const {
        return M::Login{0.1, email, key, device}.Encode();
    }
    // The latest received message of the type on the connection, if any.
    static const Bytes* Last(const std::multimap<GameMessage, Bytes>& from, GameMessage type) {
        // equal_range ends just past the newest entry of the type, so the one before that end is
        // the latest. The pointer stays good while more messages arrive, because a multimap does
        // not move its entries. It is null when none has come, so callers wait for a non-null
        // result before they dereference it.
        const auto range = from.equal_range(type);
        return range.first == range.second ? nullptr : &std::prev(range.second)->second;
    }
};

// Adds a game server to the web fixture. The helpers build on each other: Enrol fills in the
// account, Connect opens one connection, and LogIn does the login server's part with that
// account's key.
class OnlinePlay : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        // The game server is given the web service's address, since the keys it has to check come
        // from there.
        server = std::make_unique<GameServerPeer>(serverData.Path(), service.BaseUrl());
    }

    void Enrol(Player& player, const std::string& email) {
        player.email = email;
        std::tie(player.userId, player.key) = Join(email);
    }

    // Reads the given players on each pass before it asks the condition, so the condition sees
    // what has just come in. A player left out of the list is not read meanwhile, and its messages
    // and losses go unnoticed.
    bool PumpAll(std::vector<Player*> players, const std::function<bool()>& condition,
                 int maxMs = 10000) {
        return RunFramesOnWallClock(
            runtime,
            [&] {
                for (Player* player : players) {
                    player->Pump();
                }
                return condition();
            },
            maxMs);
    }

    bool Connect(Player& player, GameServerClient& connection, int port) {
        // Empty means no answer yet. The result is read only once the wait has succeeded, so both
        // a time-out and a refused connection give false.
        std::optional<bool> outcome;
        connection.Connect("127.0.0.1", port, [&](bool ok) { outcome = ok; });
        return PumpAll({&player}, [&] { return outcome.has_value(); }) && *outcome;
    }

    // Logs in at the login server and waits for the profile.
    void LogIn(Player& player) {
        ASSERT_TRUE(Connect(player, player.login, server->LoginPort()));
        player.login.SendGameMessage(GameMessage::Login, player.LoginPayload());
        // EventEntries stands for the end of the login's answers: the ride test reads PlayerData
        // and Events right after this without waiting for them.
        ASSERT_TRUE(PumpAll({&player}, [&] {
            return Player::Last(player.fromLogin, GameMessage::EventEntries) != nullptr;
        }));
    }

    // Declared before the server so that it is destroyed after it: the folder must outlast the
    // process that works in it.
    TempDir serverData{"tavrin-gameserver"};
    std::unique_ptr<GameServerPeer> server;
};

// Each player goes through login, event and game server in full before the next one starts; from
// then on both are pumped together, because what one does has to show up at the other.
TEST_F(OnlinePlay, TwoPlayersEnterAnEventRideTogetherChatAndQuit) {
    Player ana, bo;
    Enrol(ana, "ana@example.com");
    Enrol(bo, "bo@example.com");
    for (Player* player : {&ana, &bo}) {
        LogIn(*player);
        Kelm::OnlinePlayer profile;
        ASSERT_TRUE(Engine::Json::FromText(
            M::Json::Decode(*Player::Last(player->fromLogin, GameMessage::PlayerData)).text,
            profile));
        EXPECT_EQ(profile.id, player->userId);
        std::vector<Kelm::OnlineEvent> events;
        ASSERT_TRUE(Engine::Json::FromText(
            M::Json::Decode(*Player::Last(player->fromLogin, GameMessage::Events)).text, events));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].id, 1);

        // Both requests go out at once and only the second answer is awaited. The EnterEvent
        // answer is then read without a wait, which needs the server to answer in the order of the
        // requests.
        player->login.SendGameMessage(GameMessage::EnterEvent, M::Id{1}.Encode());
        player->login.SendGameMessage(GameMessage::JoinEvent, M::Id{1}.Encode());
        ASSERT_TRUE(PumpAll({player}, [&] {
            return Player::Last(player->fromLogin, GameMessage::JoinEvent) != nullptr;
        }));
        const auto entered =
            M::EnterEventAnswer::Decode(*Player::Last(player->fromLogin, GameMessage::EnterEvent));
        EXPECT_TRUE(entered.done);
        EXPECT_TRUE(entered.entered);
        const auto joined =
            M::JoinEventAnswer::Decode(*Player::Last(player->fromLogin, GameMessage::JoinEvent));
        ASSERT_TRUE(joined.joined);
        // The game server's port is learnt from the event in the join answer, as a client would,
        // and compared with the port the peer really listens on.
        Kelm::OnlineEvent event;
        ASSERT_TRUE(Engine::Json::FromText(joined.eventJson, event));
        EXPECT_EQ(event.Server.Port, server->GamePort());

        ASSERT_TRUE(Connect(*player, player->game, event.Server.Port));
        // The game server is a separate connection and wants its own login with the same key,
        // before the request to join.
        player->game.SendGameMessage(GameMessage::Login, player->LoginPayload());
        player->game.SendGameMessage(GameMessage::JoinServer,
                                     M::JoinServer{1, std::nullopt, 0}.Encode());
        // The ticket is awaited as the last of the answers, so JoinRoom can be read directly
        // below. Without the ticket set on the client, the readings later on could not be tied to
        // this player.
        ASSERT_TRUE(PumpAll({player}, [&] {
            return Player::Last(player->fromGame, GameMessage::UDPTicket) != nullptr;
        }));
        const auto room =
            M::JoinRoom::Decode(*Player::Last(player->fromGame, GameMessage::JoinRoom));
        EXPECT_EQ(room.mapId, "RidersParadise");
        EXPECT_EQ(room.sessionType, "Race");
        player->game.SetUDPTicket(
            M::UdpTicket::Decode(*Player::Last(player->fromGame, GameMessage::UDPTicket)).ticket);
    }
    // Each hears of the other (and of itself) joining.
    ASSERT_TRUE(
        PumpAll({&ana, &bo}, [&] { return ana.fromGame.count(GameMessage::AddPlayer) == 2; }));
    // Exactly two: a rider announced twice would make it three and fail.
    EXPECT_EQ(bo.fromGame.count(GameMessage::AddPlayer), 2u);

    // Ana rides hard and Bo softly, four readings a second; the server moves them both.
    asio::io_context io;
    // Bound to a second loopback address, with a port the system picks, so its datagrams differ
    // from Bo's in where they come from.
    asio::ip::udp::socket stranger(io, {asio::ip::make_address("127.0.0.2"), 0});
    const asio::ip::udp::endpoint gameServer(asio::ip::make_address("127.0.0.1"),
                                             static_cast<asio::ip::port_type>(server->GamePort()));
    // This is Bo's real, current ticket, so the address is the thing that has to give the stranger
    // away.
    const std::string boTicket =
        M::UdpTicket::Decode(*Player::Last(bo.fromGame, GameMessage::UDPTicket)).ticket;
    // One second back, so the first pass already sends a reading instead of waiting 250 ms.
    auto lastSend = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // Runs through all states seen so far, which leaves the newest distance of each rider. With -1
    // for a rider not heard of yet, Ana at 12 and Bo at -1 must not count as a lead, hence both
    // have to be above zero; 12 against 8 does count.
    auto ahead = [&](const Player& viewer) {
        float anaAt = -1, boAt = -1;
        for (const M::RiderState& state : viewer.states) {
            (state.playerId == ana.userId ? anaAt : boAt) = state.distance;
        }
        return anaAt > 0 && boAt > 0 && anaAt > boAt;
    };
    // The condition also does the sending, since it is called on every pass: readings by the
    // clock, the stranger's datagram each time.
    ASSERT_TRUE(PumpAll({&ana, &bo}, [&] {
        if (std::chrono::steady_clock::now() - lastSend > std::chrono::milliseconds(250)) {
            ana.game.SendUDPGameMessage(GameMessage::Reading,
                                        M::ReadingSent{350, 95, 150, 0}.Encode());
            bo.game.SendUDPGameMessage(GameMessage::Reading,
                                       M::ReadingSent{150, 80, 120, 0}.Encode());
            lastSend = std::chrono::steady_clock::now();
        }
        // Bo's ticket from another address, all the time: the server must not take it.
        stranger.send_to(
            asio::buffer(GameFraming::ClientDatagram(boTicket, GameMessage::Reading,
                                                     M::ReadingSent{2000, 120, 190, 0}.Encode())),
            gameServer);
        // If the stranger's 2000 were taken for Bo's reading, he would outrun Ana's 350 and this
        // would not become true before the time-out. Both viewers must agree, so each one's stream
        // is checked.
        return ahead(ana) && ahead(bo);
    }));

    // With 0 as the first value the line goes to the others in the room, and arrives not marked as
    // direct.
    ana.game.SendGameMessage(GameMessage::ChatMessage, M::ChatSent{0, "Hej Bo!"}.Encode());
    ASSERT_TRUE(PumpAll({&ana, &bo}, [&] {
        return Player::Last(bo.fromGame, GameMessage::ChatMessage) != nullptr;
    }));
    const auto chat = M::ChatReceived::Decode(*Player::Last(bo.fromGame, GameMessage::ChatMessage));
    EXPECT_EQ(chat.sender, ana.userId);
    EXPECT_FALSE(chat.direct);
    EXPECT_EQ(chat.text, "Hej Bo!");
    // The sender gets no echo of her own line.
    EXPECT_EQ(ana.fromGame.count(GameMessage::ChatMessage), 0u);

    ana.game.SendGameMessage(GameMessage::Quit, {});
    // One Quit has two effects to wait for: the statistics for the one who leaves and the removal
    // for the one who stays.
    ASSERT_TRUE(PumpAll({&ana, &bo}, [&] {
        return Player::Last(ana.fromGame, GameMessage::QuitStats) != nullptr &&
               Player::Last(bo.fromGame, GameMessage::RemovePlayer) != nullptr;
    }));
    const auto stats = M::QuitStats::Decode(*Player::Last(ana.fromGame, GameMessage::QuitStats));
    EXPECT_EQ(stats.sessionName, "Paradise Loop Race");
    // Ana quit before the finish: she has no place among the two starters.
    EXPECT_EQ(stats.eventPosition, 0);
    EXPECT_EQ(stats.totalEventStarters, 2);
    EXPECT_EQ(stats.xpTotal, stats.xpStart + stats.xpEarnt);
    EXPECT_EQ(M::Id::Decode(*Player::Last(bo.fromGame, GameMessage::RemovePlayer)).value,
              ana.userId);
    // Four connections were open and none was closed by the server up to here, not even by the
    // quit.
    EXPECT_EQ(ana.lost + bo.lost, 0);
}

TEST_F(OnlinePlay, RefusesAKeyTheWebServiceRevokedAndASecondDevice) {
    Player ana;
    Enrol(ana, "ana@example.com");
    LogIn(ana);

    // The same account from another device: the first connection is sent away.
    Player again = Player{};
    // The user id can stay 0, because the login payload carries only the address, the key and the
    // device.
    again.email = ana.email;
    again.key = ana.key;
    ASSERT_TRUE(Connect(again, again.login, server->LoginPort()));
    again.login.SendGameMessage(GameMessage::Login, again.LoginPayload("device-2"));
    // Ana has only her login connection open, so one loss means that one. The newcomer's profile
    // is awaited too: the older device has to go and the newer one has to get in.
    ASSERT_TRUE(PumpAll({&ana, &again}, [&] {
        return Player::Last(ana.fromLogin, GameMessage::Sortie) != nullptr && ana.lost == 1 &&
               Player::Last(again.fromLogin, GameMessage::PlayerData) != nullptr;
    }));
    const auto sortie = M::Sortie::Decode(*Player::Last(ana.fromLogin, GameMessage::Sortie));
    EXPECT_EQ(sortie.target, "Login");
    EXPECT_EQ(sortie.message, "You have logged in on another device.");

    // A password change revokes every key: a login with the old one is refused.
    ASSERT_EQ(WebServicePeer::RunCommand(
                  {"--data", serviceData.Path().string(), "--reset-password", ana.email},
                  "another-secret\n"),
              0);
    Player revoked;
    revoked.email = ana.email;
    revoked.key = ana.key;
    ASSERT_TRUE(Connect(revoked, revoked.login, server->LoginPort()));
    revoked.login.SendGameMessage(GameMessage::Login, revoked.LoginPayload());
    // Waits for the loss and not for a message: once the connection is gone nothing more can come,
    // so the missing PlayerData below is a real refusal and not just a late answer.
    ASSERT_TRUE(PumpAll({&revoked}, [&] { return revoked.lost == 1; }));
    EXPECT_EQ(Player::Last(revoked.fromLogin, GameMessage::PlayerData), nullptr);
    ASSERT_NE(Player::Last(revoked.fromLogin, GameMessage::Sortie), nullptr);
}

TEST_F(OnlinePlay, TheServerOwnsRankAndBalanceAndSurvivesHostileFrames) {
    Player ana;
    Enrol(ana, "ana@example.com");
    LogIn(ana);
    ana.login.SendGameMessage(GameMessage::SavePlayer, M::Json{R"({"kredos":1000000})"}.Encode());
    // The refusal is awaited before the next save goes out, so the two answers cannot be mixed up.
    ASSERT_TRUE(PumpAll({&ana}, [&] {
        return Player::Last(ana.fromLogin, GameMessage::SavePlayerError) != nullptr;
    }));
    // The same field is accepted when it names the balance the account already has, and the change
    // of bio beside it is stored.
    ana.login.SendGameMessage(GameMessage::SavePlayer,
                              M::Json{R"({"bio":"Climber","kredos":0})"}.Encode());
    ASSERT_TRUE(PumpAll(
        {&ana}, [&] { return Player::Last(ana.fromLogin, GameMessage::SavePlayer) != nullptr; }));
    Kelm::OnlinePlayer saved;
    ASSERT_TRUE(Engine::Json::FromText(
        M::Json::Decode(*Player::Last(ana.fromLogin, GameMessage::SavePlayer)).text, saved));
    EXPECT_EQ(saved.bio, "Climber");
    EXPECT_EQ(saved.kredos, 0);

    // A frame announcing 2^31 bytes, a Login too short for its layout and a flood of 300
    // messages at once: the server closes each connection and carries on.
    Bytes flood;
    // The 300 frames are joined into one buffer so that they reach the server in one burst and not
    // paced by frames of the game.
    for (int i = 0; i < 300; ++i) {
        const Bytes ping = GameFraming::TcpFrame(GameMessage::Ping, {});
        flood.insert(flood.end(), ping.begin(), ping.end());
    }
    // In the first one the type takes two bytes and the length four, high byte first: 80 00 00 00
    // is 2147483648. Nothing follows, so the server has to decide on the header alone.
    for (const Bytes& hostile :
         {ByteTools::Combine({ByteTools::IntTo2Bytes(1), Bytes{0x80, 0, 0, 0}}),
          GameFraming::TcpFrame(GameMessage::Login, Bytes(2, 0)), flood}) {
        // A bare socket is used because these bytes have to go out exactly as built, past the
        // game's own client.
        asio::io_context io;
        asio::ip::tcp::socket raw(io);
        raw.connect({asio::ip::make_address("127.0.0.1"),
                     static_cast<asio::ip::port_type>(server->LoginPort())});
        asio::write(raw, asio::buffer(hostile));
        std::array<std::uint8_t, 16> buffer{};
        asio::error_code error;
        // Blocks until the server closes or sends something. An answer would leave the error clear
        // and fail the check. A reset is as good as an orderly end, since closing with unread
        // bytes, as after the flood, can produce one.
        raw.read_some(asio::buffer(buffer), error);
        EXPECT_TRUE(error == asio::error::eof || error == asio::error::connection_reset)
            << error.message();
    }
    // A full login afterwards shows that the server still serves others, which a process that
    // merely runs would not prove.
    Player later;
    later.email = ana.email;
    later.key = ana.key;
    LogIn(later);
    EXPECT_TRUE(server->Running());
}

}  // namespace
