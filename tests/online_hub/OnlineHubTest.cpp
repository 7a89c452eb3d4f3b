// The online hub on the booted game, against the real web service and game server on
// loopback (one of each for the whole suite) and, for the handlers, a raw peer that writes
// recorded payloads: every message goes through the hub's per-frame pump.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <asio.hpp>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Scripts/Content/GameStore.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/SessionResult.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/ByteTools.h"
#include "Scripts/Online/GameFrame.h"
#include "Scripts/Online/GameMessages.h"
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/UIIngameChat.h"
#include "Scripts/UI/Ingame/UISpectatingOnlineMenu.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/SessionTraining.h"
#include "Scripts/World/World.h"
#include "Scripts/World/WorldMessageForwarder.h"
#include "engine/Engine.h"
#include "engine/Services/Gzip.h"
#include "engine/Services/Json.h"
#include "engine/Spline/SplineFollower.h"
#include "online_hub/OnlinePeers.h"
#include "online_hub/OtherClient.h"
#include "peers/GameServerPeer.h"
#include "peers/ServiceAccounts.h"
#include "peers/WebServicePeer.h"
#include "support/ChildProcess.h"
#include "support/FrameWait.h"
#include "support/LossyRelay.h"
#include "support/TempDir.h"
#include "support/TestMapRecords.h"
#include "support/UITestHarness.h"
#include "world/BootedGame.h"
#include "world/WorldFixture.h"

namespace {

namespace M = GameMessages;
using asio::ip::tcp;

// Checks how the hub turns server messages into profile changes, raised events and world calls,
// and how a ride starts, runs and ends online. The suite starts its servers and enrols one
// account; before a test, SetUp points the hub at the login server and puts a recorder in the
// place of the world. A test then links the hub either to a RawGameServer it scripts by hand or,
// through LogIn, to the real servers, and lets frames run until a condition holds. The game, the
// servers and the stored profile are shared by the whole suite, so TearDown drops the link and the
// listeners. The last test hands the riding to child processes and judges them by the files they
// leave.
constexpr int StartKredos = 5000;
const std::string NoticeText = "GameUI/Notice/Panel/Message";
// The handler test subscribes to these names, and TearDown clears them all. A test's listener
// captures its local variables by reference, so a name that a test listens to has to stand here,
// or the hub keeps a callback into a finished test.
const char* const EventNames[] = {
    "GotPlayerData",       "GotPlayerDataOnSave", "SavePlayerError",   "OnlineEventsList",
    "ItemPurchased",       "FriendsUpdate",       "TPRequestAccepted", "FinishedEventResultMenu",
    "RemoteSessionResult", "QuitStats",           "SplineMatched",     "SplineUnmatched"};

// The far end of a game connection that writes whatever the test gives it.
class RawGameServer {
public:
    // Port 0 lets the system pick a free port, which Port() then reads back. The acceptor listens
    // from construction on, so a client may connect before Accept is called.
    RawGameServer() : acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {}
    int Port() const { return acceptor.local_endpoint().port(); }
    // Blocks the test's thread until a connection is there, and no frames run meanwhile. The
    // client's connect therefore has to be under way before this is called.
    void Accept() { socket = acceptor.accept(); }
    void Send(GameMessage type, const Bytes& payload) {
        asio::write(socket, asio::buffer(GameFraming::TcpFrame(type, payload)));
    }
    // Builds the frame by hand instead of through GameFraming, so a number with no GameMessage
    // name can be sent too. Type 200 with the payload 01 02 becomes eight bytes: two for the type,
    // four for the length 2, then the two of the payload.
    void SendRaw(std::uint16_t type, const Bytes& payload) {
        Bytes frame = ByteTools::IntTo2Bytes(type);
        const Bytes length = ByteTools::IntTo4Bytes(static_cast<int>(payload.size()));
        frame.insert(frame.end(), length.begin(), length.end());
        frame.insert(frame.end(), payload.begin(), payload.end());
        asio::write(socket, asio::buffer(frame));
    }
    // The frames the client sent that are already here, without waiting.
    std::vector<GameFrame> Received() {
        std::vector<GameFrame> frames;
        asio::error_code error;
        // Reading only while bytes are waiting keeps read_some from blocking the frame loop. It
        // may return fewer bytes than asked for, so the chunk is cut to what came before it is
        // appended.
        while (socket.available(error) > 0 && !error) {
            Bytes chunk(socket.available(error));
            chunk.resize(socket.read_some(asio::buffer(chunk), error));
            splitter.Append(chunk);
        }
        // Takes out the complete frames. A frame that has arrived in part stays in the splitter,
        // and a later call finishes it, so callers may poll once a frame without losing anything.
        while (auto frame = splitter.Next())
            frames.push_back(std::move(*frame));
        return frames;
    }
    // A UDP socket on the TCP port, as the game server has.
    void OpenUdp() {
        // TCP and UDP have separate port spaces, so the number the acceptor holds can be bound a
        // second time here. Until this is called, Datagram has no open socket to read from.
        udp.open(asio::ip::udp::v4());
        udp.bind({asio::ip::make_address("127.0.0.1"), static_cast<asio::ip::port_type>(Port())});
    }
    // A datagram that is already here, if any.
    std::optional<Bytes> Datagram() {
        // Asks for waiting bytes first, since receive on this socket would otherwise block the
        // frame loop. With none waiting, or on an error, the caller gets nullopt and can ask again
        // in the next frame.
        asio::error_code error;
        if (udp.available(error) == 0 || error)
            return std::nullopt;
        // Room for the longest datagram the tests expect; receive returns the real length and the
        // buffer shrinks to it. A datagram longer than 2048 bytes would be cut off.
        Bytes bytes(2048);
        bytes.resize(udp.receive(asio::buffer(bytes), 0, error));
        return bytes;
    }

private:
    // Declared before the acceptor and the sockets because they are built on it. Members are
    // destroyed in reverse order, so it also outlives them.
    asio::io_context io;
    tcp::acceptor acceptor;
    tcp::socket socket{io};
    asio::ip::udp::socket udp{io};
    FrameSplitter splitter;
};

// The world side as the hub sees it: which rider-moving messages reached it.
struct RecordingWorld : OnlineWorldHandlers {
    // One line of text for each handler call, in order of arrival. Comparing the whole vector
    // therefore checks the messages, their order and that nothing else came through.
    std::vector<std::string> calls;
    // The session number given with the latest JoinRoom or AddPlayer; the other handlers leave it
    // as it was. Tests compare it with the hub's OpenSession().
    std::uint64_t lastSession = 0;
    void JoinRoom(const M::JoinRoom& room, std::uint64_t session) override {
        calls.push_back("JoinRoom " + room.sessionType);
        lastSession = session;
    }
    void AddPlayer(std::shared_ptr<Kelm::OnlinePlayer> profile, std::uint64_t session) override {
        calls.push_back("AddPlayer " + std::to_string(profile->id));
        lastSession = session;
    }
    void RiderState(const M::RiderState& state) override {
        calls.push_back("RiderState " + std::to_string(state.playerId));
    }
    void SplineData(const M::SplineData& data) override {
        calls.push_back("Spline " + data.checksum);
    }
    void PlayersTotal(std::int64_t total) override {
        calls.push_back("PlayersTotal " + std::to_string(total));
    }
    void SessionResult(const Kelm::RemoteSessionResult& row, int playerId) override {
        calls.push_back("SessionResult " + row.lastName + " " + std::to_string(playerId));
    }
};

// The servers and the game are static and live for the suite, while the members below belong to
// one test: gtest builds a new fixture object for each, so the recorder and the list of other
// clients start afresh.
class OnlineHub : public ::testing::Test, protected OnlinePeers<OnlineHub> {
protected:
    // Stays 0 until the suite's account is enrolled. SetUp takes 0 as a failed start and fails the
    // test at once instead of letting it wait for a login that cannot come.
    static inline int userId = 0;

    static void SetUpTestSuite() {
        // On a failed start nothing more is set up. The tests still run afterwards, and the
        // assertions at the top of SetUp then report the failure in each of them.
        if (!StartPeers({"--start-kredos", std::to_string(StartKredos)}))
            return;
        Vendor& store = *Vendor::Instance();
        LoadTestMapRecords(store);
        store.myPlayerData = std::make_shared<Kelm::PlayerData>();
        store.myPlayerData->username = "rae@example.com";
        // Fills the user id and the login key from the one pair Enrol returns. The hub's later
        // logins are checked against this id.
        std::tie(userId, store.myPlayerData->auth) = Enrol("rae@example.com", "Rae");
        game->RunFrames(30);
    }

    // A new account on the web service, logged in there: its user id and login key.
    static std::pair<int, std::string> Enrol(const std::string& email,
                                             const std::string& firstName) {
        return EnrolOnWebService(*game, service->BaseUrl(), email, firstName);
    }

    static void TearDownTestSuite() { StopPeers(); }

    static void StartServer(int loginPort, int gamePort, std::vector<std::string> extra = {}) {
        // The old server has to be gone before the new one starts, since restarts reuse the same
        // ports. The new one gets the same data folder and the same starting balance; extra
        // options are added for this start alone and have to be passed again at the next.
        server.reset();
        std::vector<std::string> args = {"--start-kredos", std::to_string(StartKredos)};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<GameServerPeer>(serverData->Path(), service->BaseUrl(), loginPort,
                                                  gamePort, std::move(args));
    }

    // A failed assertion here makes gtest skip the test's body, so the tests can use hub and store
    // without checking them.
    void SetUp() override {
        ASSERT_TRUE(booted);
        ASSERT_NE(userId, 0);
        hub = GameServerClientUtility::Instance();
        ASSERT_NE(hub, nullptr);
        store = Vendor::Instance();
        // Set for every test because the hub outlives them and one test changes the host. The port
        // is asked of the server now running.
        hub->LoginHost = "127.0.0.1";
        hub->LoginPort = server->LoginPort();
        // Takes the place of the real world handlers, so messages from the server are noted and
        // start no ride. A test that needs a real ride has to put a WorldMessageForwarder back
        // first.
        recorder = std::make_shared<RecordingWorld>();
        hub->worldHandlers = recorder;
    }

    void TearDown() override {
        // The link goes first, while the test's own handlers are still in place. After that the
        // hub gets its real world side back for whatever runs next.
        hub->Disconnect();
        hub->worldHandlers =
            std::make_shared<WorldMessageForwarder>(hub->SelfAs<GameServerClientUtility>());
        // Listeners of a test die with it.
        for (const char* name : EventNames)
            hub->SetEventListener(name, nullptr);
    }

    // Runs the game's frames, pumping the other clients too, until the condition holds.
    bool Frames(const std::function<bool()>& condition, int maxMs = 20000) {
        // The other clients are pumped before the condition is looked at, so a condition may
        // depend on what they have just received. The result is false when the time runs out
        // first, which callers turn into a failure.
        return RunFramesOnWallClock(
            *game,
            [&] {
                for (OtherClient* other : others)
                    other->Pump();
                return condition();
            },
            maxMs);
    }

    // The other client logs in, enters and joins event 1 and is in its room on the game
    // server, with its ticket.
    bool JoinEventAs(OtherClient& other) {
        // Listed before the join starts, because the join waits through Frames, and Frames pumps
        // just the clients in this list. The other way round, the client would never read the
        // answers it is waiting for. The list keeps a plain pointer, so the client must live for
        // as long as frames are run.
        others.push_back(&other);
        return other.JoinEvent(
            1, server->LoginPort(), server->GamePort(),
            [&](const std::function<bool()>& condition) { return Frames(condition); });
    }

    // Logs in through the hub's own connect flow, as the multiplayer entry does.
    bool LogIn() {
        // Dropping the old profile first means the wait below can be met only by a profile that
        // arrives after this call, not by one left over from an earlier test.
        store->myOnlinePlayer.reset();
        hub->InitialConnectFromUI();
        return Frames([&] {
            return store->myOnlinePlayer && store->myOnlinePlayer->id == userId &&
                   hub->LoginClient().Connected();
        });
    }

    // The hub's game connection to a raw peer of the test.
    bool ConnectTo(RawGameServer& peer) {
        // Empty means the connect has not answered yet, false that it failed. The wait ends on
        // either, and the value decides the result, so a refused connect returns without using up
        // the whole time.
        std::optional<bool> connected;
        hub->ClientConnect(hub->GameClient(), "127.0.0.1", peer.Port(),
                           [&](bool ok) { connected = ok; });
        peer.Accept();
        return Frames([&] { return connected.has_value(); }) && *connected;
    }

    // The frames of a type that reached the peer while the frame loop ran until `count`
    // of them were there.
    std::vector<GameFrame> AwaitSent(RawGameServer& peer, std::vector<GameFrame>& seen,
                                     GameMessage type, std::size_t count) {
        // Frames read from the peer are gone from its socket, so they are collected in the
        // caller's list, where a later call for another type still finds them. The count covers
        // the whole list: after one match, asking for 1 returns at once and asking for 2 waits for
        // the next. On a timeout the result is shorter, so callers check its size.
        std::vector<GameFrame> ofType;
        Frames([&] {
            for (GameFrame& frame : peer.Received())
                seen.push_back(std::move(frame));
            // Counted anew over the whole list in each frame; without the clear, a frame seen once
            // would be counted again every time round.
            ofType.clear();
            for (const GameFrame& frame : seen)
                if (frame.Message() == type)
                    ofType.push_back(frame);
            return ofType.size() >= count;
        });
        return ofType;
    }

    std::string NoticeShown() { return Engine::UITestHarness(*game).TextOf(NoticeText); }

    // Rae follows Bo's rider: the spectating panel shows Bo's profile and the metrics his
    // relayed power; a thumbs-up and a friend request go through the real server; chat goes
    // both ways, another player's markup shown as written.
    void WatchAndChatWith(OtherClient& bo, RemotePlayer& rider, const std::function<void()>& ride) {
        // The waits on Bo's part of the ride call ride() each frame, since his rider moves on and
        // his power stays fresh only while his client keeps sending.
        Engine::UITestHarness ui(*game);
        World& world = *World::Instance();
        Kelm::Session& session = *world.Session();
        const std::string panel = "GameUI/Ingame/SpectatingOnline/";
        UISpectatingOnlineMenu* menu = UISpectatingOnlineMenu::Instance();
        ASSERT_NE(menu, nullptr);
        // Bo moves on past the start line, as a rider who has rolled out.
        bo.game.SendGameMessage(
            GameMessage::JoinSpline,
            M::JoinSpline{rider.onlinePlayer->splineChecksum, 0.3f, true}.Encode());
        ASSERT_TRUE(Frames([&] {
            ride();
            return rider.player->riderAI && rider.player->riderAI->rolledOut;
        }));
        // Switches the view to Bo's rider, which is what brings up the spectating panel. The panel
        // fades in, so its texts are read only after its alpha has reached 1.
        session.SetActivePlayer(rider.player);
        ASSERT_TRUE(Frames([&] {
            ride();
            return ui.Get<Engine::CanvasGroup>("GameUI/Ingame/SpectatingOnline").alpha == 1.0f;
        }));
        EXPECT_EQ(ui.TextOf(panel + "WatchingBar/WatchingLabel"),
                  rider.onlinePlayer->rider->FullNameNaturalCapped());
        EXPECT_EQ(ui.TextOf(panel + "Medals/Gold/Count"), "0");
        EXPECT_EQ(ui.Get<Engine::CanvasGroup>(panel + "Buttons/AddFriend").alpha, 1.0f);
        EXPECT_EQ(ui.Get<Engine::CanvasGroup>(panel + "Buttons/RemoveFriend").alpha, 0.0f);
        // The live metrics are the watched rider's: Bo's 300 W, not Rae's idle trainer.
        EXPECT_TRUE(Frames([&] {
            ride();
            return ui.TextOf("GameUI/Ingame/Metrics/Output/Power") == "300w";
        })) << ui.TextOf("GameUI/Ingame/Metrics/Output/Power");

        ASSERT_TRUE(ui.Tap(panel + "Buttons/ThumbsUp"));
        EXPECT_TRUE(Frames([&] {
            ride();
            return OtherClient::Last(bo.fromGame, GameMessage::ThumbsUp) != nullptr;
        }));
        // The button goes dead once it is tapped and is usable again by the time the friend
        // request has been answered, as the check further down shows.
        EXPECT_FALSE(ui.Get<Engine::Button>(panel + "Buttons/ThumbsUp").interactable);
        ASSERT_TRUE(ui.Tap(panel + "Buttons/AddFriend"));
        EXPECT_TRUE(Frames([&] {
            ride();
            return ui.Get<Engine::CanvasGroup>(panel + "Buttons/RemoveFriend").alpha == 1.0f;
        })) << "the server's answer swaps the buttons";
        EXPECT_EQ(ui.Get<Engine::CanvasGroup>(panel + "Buttons/AddFriend").alpha, 0.0f);
        EXPECT_TRUE(ui.Get<Engine::Button>(panel + "Buttons/ThumbsUp").interactable);

        // Bo writes to everybody: a bubble with his name and his text as written.
        const std::string fromBo = "<b>hi</b> Rae";
        bo.game.SendGameMessage(GameMessage::ChatMessage, M::ChatSent{0, fromBo}.Encode());
        UIIngameChat* chat = UIIngameChat::Instance();
        ASSERT_NE(chat, nullptr);
        // Looked up anew in each frame, because a bubble lives for a limited time. One already
        // queued for destruction is still found in the tree, so it is passed over and its pointer
        // never used.
        Engine::GameObject* bubble = nullptr;
        ASSERT_TRUE(Frames([&] {
            ride();
            const Engine::Transform* found = chat->transform->Find("UserBubble");
            bubble = found && !found->gameObject->DestroyQueued() ? found->gameObject : nullptr;
            return bubble != nullptr;
        }));
        EXPECT_EQ(
            bubble->transform.Find("User/Nametag")->gameObject->GetComponent<Engine::Text>()->text,
            rider.onlinePlayer->rider->FullNameNatural());
        // DisplayString gives the text as it appears on screen. Bo's tags have to be seen as
        // characters there, so the comparison is with the unchanged string he sent.
        EXPECT_EQ(bubble->transform.Find("Message")
                      ->gameObject->GetComponent<Engine::Text>()
                      ->DisplayString(),
                  fromBo);
        // Rae answers Bo privately through the panel's message button and the prompt.
        ASSERT_TRUE(ui.Tap(panel + "Buttons/Chat"));
        Engine::Handle<Engine::GameObject> field = game->Find("GameUI/Input/Panel/InputField");
        ASSERT_TRUE(field);
        // Puts the text in as if typed, without firing the field's change event, and then confirms
        // the prompt as its button would.
        field->GetComponent<Engine::InputField>()->SetTextWithoutNotify("hello Bo");
        GameUI::Instance()->ConfirmInput();
        // Points into the list of frames Bo has received, which may move as more arrive. It is set
        // again in every frame and decoded right after the wait, before any other frame runs.
        const Bytes* toBo = nullptr;
        EXPECT_TRUE(Frames([&] {
            ride();
            toBo = OtherClient::Last(bo.fromGame, GameMessage::ChatMessage);
            return toBo != nullptr;
        }));
        if (toBo != nullptr) {
            const M::ChatReceived line = M::ChatReceived::Decode(*toBo);
            EXPECT_EQ(line.sender, userId);
            EXPECT_TRUE(line.direct);
            EXPECT_EQ(line.text, "hello Bo");
        }

        // A ride-along request the server accepts (this test server accepts none: its answer
        // is raised as the hub's handler raises it) gives the view back to the own rider.
        ASSERT_TRUE(ui.Tap(panel + "Buttons/Teleport"));
        hub->InvokeEvent("TPRequestAccepted");
        EXPECT_EQ(session.ActivePlayer(), session.myPlayer);
        EXPECT_TRUE(Frames([&] {
            return ui.Get<Engine::CanvasGroup>("GameUI/Ingame/SpectatingOnline").alpha == 0.0f;
        })) << "back on the own rider";
    }

    GameServerClientUtility* hub = nullptr;
    Vendor* store = nullptr;
    std::shared_ptr<RecordingWorld> recorder;
    // Clients of the running test, not owned: they are the test's own local variables, and Frames
    // pumps them through these pointers.
    std::vector<OtherClient*> others;
};

// --- Handlers, each with its recorded payload ---

// The JSON of a profile as the login server writes it.
std::string ProfileJson(int id, int kredos) {
    // The friend list {4} comes with every profile made here, so rows further down can tell a
    // replaced list from one that was merely kept.
    Kelm::OnlinePlayer profile;
    profile.id = id;
    profile.kredos = kredos;
    profile.friends = {4};
    return Engine::Json::ToText(profile);
}

// Two digits make one byte, so "0102" gives 1 and 2, and a single digit left at the end is
// dropped. It lets a row send a payload too short or too large for the message types to encode
// themselves.
Bytes Hex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// One row of the handler table: a payload, what to prepare for it and what has to hold afterwards.
// The type is a plain number so that a row can also send one no GameMessage stands for.
struct HandlerCase {
    const char* name;
    std::uint16_t type;
    Bytes payload;
    // Runs before the payload is sent and may be null when the state left by the rows above will
    // do.
    std::function<void(GameServerClientUtility&, Vendor&, RecordingWorld&)> before;
    // Gets the events raised and the log lines written for this row alone; the hub and the
    // profile, by contrast, still carry what earlier rows did. It must not be null.
    std::function<void(GameServerClientUtility&, Vendor&, RecordingWorld&,
                       const std::vector<std::string>& raised, const Engine::LogCapture&)>
        check;
};

std::uint16_t T(GameMessage type) {
    return static_cast<std::uint16_t>(type);
}

// The rows are one story and depend on their order. The entered events go from {1,3} to {3}, the
// balance from 120 through 130 to 1234, and a session is opened, used and closed near the end. A
// row that is moved, or a new one that changes this state, alters what the rows after it find.
std::vector<HandlerCase> HandlerCases() {
    using Hub = GameServerClientUtility;
    using V = std::vector<std::string>;
    // The expected list is captured by value because the check runs long after this call has
    // returned. An empty list is a check too: it demands that nothing was raised.
    auto raisedOnly = [](V expected) {
        return [expected](Hub&, Vendor&, RecordingWorld&, const V& raised,
                          const Engine::LogCapture&) { EXPECT_EQ(raised, expected); };
    };
    // Gives the hub a new event each time, so its result lists start empty and a row can expect
    // exactly one entry in them.
    auto withEvent = [](Kelm::RaceFormat format) {
        return [format](Hub& hub, Vendor&, RecordingWorld&) {
            hub.MyOnlineEvent = std::make_shared<Kelm::OnlineEvent>();
            hub.MyOnlineEvent->format = format;
        };
    };
    // The leading 2 marks a sprint row and the last number counts as points there: 15 ends up in
    // resultsSprint. In the finishing row below, the leading number is 0 and the last one, 3600,
    // is taken as a time in resultsStage.
    const M::SessionResult sprint{2, 9, "Ana", "Berg", "SE", 15};
    return {
        {"a profile replaces the own one and raises GotPlayerData", T(GameMessage::PlayerData),
         M::Json{ProfileJson(77, 120)}.Encode(), nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V& raised, const Engine::LogCapture&) {
             ASSERT_TRUE(store.myOnlinePlayer);
             EXPECT_EQ(store.myOnlinePlayer->id, 77);
             EXPECT_EQ(store.myOnlinePlayer->kredos, 120);
             EXPECT_EQ(raised, V{"GotPlayerData"});
         }},
        {"an unreadable profile keeps the own one and raises nothing", T(GameMessage::PlayerData),
         M::Json{"{\"id\": [oops"}.Encode(), nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V& raised, const Engine::LogCapture&) {
             // The id 77 comes from the row above. Finding it again shows that the broken text
             // neither cleared nor half filled the profile.
             ASSERT_TRUE(store.myOnlinePlayer);
             EXPECT_EQ(store.myOnlinePlayer->id, 77);
             EXPECT_TRUE(raised.empty());
         }},
        {"a saved profile raises GotPlayerDataOnSave", T(GameMessage::SavePlayer),
         M::Json{ProfileJson(77, 130)}.Encode(), nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V& raised, const Engine::LogCapture&) {
             EXPECT_EQ(store.myOnlinePlayer->kredos, 130);
             EXPECT_EQ(raised, V{"GotPlayerDataOnSave"});
         }},
        {"a refused save raises SavePlayerError",
         T(GameMessage::SavePlayerError),
         {},
         nullptr,
         raisedOnly({"SavePlayerError"})},
        {"entries replace the entered events", T(GameMessage::EventEntries),
         M::Json{"[1,3]"}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V& raised, const Engine::LogCapture&) {
             EXPECT_EQ(hub.enteredEventIds, (std::vector<int>{1, 3}));
             EXPECT_EQ(raised, V{"OnlineEventsList"});
         }},
        {"an entry answered enters the event once", T(GameMessage::EnterEvent),
         M::EnterEventAnswer{3, true, true}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V&, const Engine::LogCapture&) {
             // Event 3 was already in the list from the row above, so a positive answer must leave
             // {1,3} and not {1,3,3}.
             EXPECT_EQ(hub.enteredEventIds, (std::vector<int>{1, 3}));
         }},
        {"an entry answered with result 0 changes nothing", T(GameMessage::EnterEvent),
         M::EnterEventAnswer{1, false, false}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V&, const Engine::LogCapture&) {
             // Event 1 is in the list, and this answer says it was not entered. With the result 0
             // that must not count as a withdrawal, so 1 stays.
             EXPECT_EQ(hub.enteredEventIds, (std::vector<int>{1, 3}));
         }},
        {"a withdrawal answered leaves the event", T(GameMessage::EnterEvent),
         M::EnterEventAnswer{1, true, false}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V&, const Engine::LogCapture&) {
             EXPECT_EQ(hub.enteredEventIds, (std::vector<int>{3}));
         }},
        {"a join refused connects nowhere", T(GameMessage::JoinEvent),
         M::JoinEventAnswer{0, false, "{}"}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V&, const Engine::LogCapture&) {
             // No row has set an event up to here. Rows using withEvent have to stay below this
             // one, or the event they leave behind would make this check fail.
             EXPECT_FALSE(hub.MyOnlineEvent);
         }},
        {"a purchase confirmed raises ItemPurchased", T(GameMessage::Purchase), Hex("01"), nullptr,
         raisedOnly({"ItemPurchased"})},
        {"a purchase refused raises nothing", T(GameMessage::Purchase), Hex("00"), nullptr,
         raisedOnly({})},
        {"an item added twice is held once", T(GameMessage::AddItem),
         M::ItemId{"KitBikes_A"}.Encode(),
         [](Hub&, Vendor& store, RecordingWorld&) {
             // The item is put into the inventory beforehand, so the message that follows is the
             // second time it is added.
             store.myOnlinePlayer->inventory = {"KitBikes_A"};
         },
         [](Hub&, Vendor& store, RecordingWorld&, const V&, const Engine::LogCapture&) {
             EXPECT_EQ(store.myOnlinePlayer->inventory, (std::vector<std::string>{"KitBikes_A"}));
         }},
        {"an item removed leaves the inventory", T(GameMessage::RemoveItem),
         M::ItemId{"KitBikes_A"}.Encode(), nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V&, const Engine::LogCapture&) {
             // Relies on the row above having left the item as the single entry.
             EXPECT_TRUE(store.myOnlinePlayer->inventory.empty());
         }},
        {"a balance is set", T(GameMessage::SetKredos), M::Id{1234}.Encode(), nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V&, const Engine::LogCapture&) {
             EXPECT_EQ(store.myOnlinePlayer->kredos, 1234);
         }},
        {"a payload short of its layout fails alone", T(GameMessage::SetKredos), Hex("0000"),
         nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V&, const Engine::LogCapture& log) {
             // The balance of 1234 was set by the row above. Two bytes are too few for it, and the
             // failed read must leave it untouched, log one error that names the message and let
             // the next rows be handled as usual.
             EXPECT_EQ(store.myOnlinePlayer->kredos, 1234);
             EXPECT_EQ(log.Count(Engine::LogLevel::Error, "SetKredos"), 1);
         }},
        {"the free-ride advertisement", T(GameMessage::FreeRideMeta),
         M::FreeRideMeta{"10.0.0.5", 7000, "HighRidge", 2, 1,
                         R"([{"id":4,"name":"Bo","country":"SE","rank":3,"tp":true}])"}
             .Encode(),
         nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V&, const Engine::LogCapture&) {
             EXPECT_EQ(hub.FreeRide.host, "10.0.0.5");
             EXPECT_EQ(hub.FreeRide.port, 7000);
             EXPECT_EQ(hub.FreeRide.mapId, "HighRidge");
             ASSERT_EQ(hub.FreeRide.population.size(), 1u);
             EXPECT_EQ(hub.FreeRide.population[0].name, "Bo");
         }},
        {"news", T(GameMessage::News), M::Text{"Race tonight"}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V&, const Engine::LogCapture&) {
             EXPECT_EQ(hub.News, "Race tonight");
         }},
        {"friends replace the list", T(GameMessage::Friends), M::Json{"[4,5]"}.Encode(), nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V&, const Engine::LogCapture&) {
             EXPECT_EQ(store.myOnlinePlayer->friends, (std::vector<int>{4, 5}));
         }},
        {"a friend already listed is not listed twice", T(GameMessage::AddFriend),
         M::Id{4}.Encode(), nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V& raised, const Engine::LogCapture&) {
             // Friend 4 is in the list already, so the list stays {4,5}, yet the event is raised
             // all the same. The next row then takes 4 out and leaves {5}.
             EXPECT_EQ(store.myOnlinePlayer->friends, (std::vector<int>{4, 5}));
             EXPECT_EQ(raised, V{"FriendsUpdate"});
         }},
        {"a friend removed", T(GameMessage::RemoveFriend), M::Id{4}.Encode(), nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V& raised, const Engine::LogCapture&) {
             EXPECT_EQ(store.myOnlinePlayer->friends, (std::vector<int>{5}));
             EXPECT_EQ(raised, V{"FriendsUpdate"});
         }},
        {"a teleport accepted",
         T(GameMessage::TPRequest),
         {},
         nullptr,
         raisedOnly({"TPRequestAccepted"})},
        {"an event finished",
         T(GameMessage::EventFinished),
         {},
         nullptr,
         raisedOnly({"FinishedEventResultMenu"})},
        {"a start slot past 2^31 seconds does not wrap", T(GameMessage::StartSlot), Hex("FFFFFF00"),
         nullptr,
         [](Hub&, Vendor& store, RecordingWorld&, const V&, const Engine::LogCapture&) {
             // FFFFFF00 is 4294967040 seconds, about 136 years, which counted from 1970 falls in
             // 2106. Read as a signed 32-bit number it would be -256 and land just before 1970.
             ASSERT_TRUE(store.myOnlinePlayer->startSlot);
             EXPECT_GE(store.myOnlinePlayer->startSlot->Year(), 2105);
         }},
        {"the UDP ticket is kept and never logged", T(GameMessage::UDPTicket),
         M::UdpTicket{"Q7x9Z2"}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V&, const Engine::LogCapture& log) {
             EXPECT_EQ(hub.UDPTicket, "Q7x9Z2");
             EXPECT_FALSE(log.Contains("Q7x9Z2"));
         }},
        {"an unknown type is only a warning", 200, Hex("0102"), nullptr,
         [](Hub&, Vendor&, RecordingWorld& world, const V& raised, const Engine::LogCapture& log) {
             // The warning names the number, no event is raised and the world hears nothing. The
             // connection also survives, since the rows below use it.
             EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Unknown header ID 200"), 1);
             EXPECT_TRUE(raised.empty());
             EXPECT_TRUE(world.calls.empty());
         }},
        {"a rider state with no session open is dropped", T(GameMessage::RiderState),
         M::RiderState{9}.Encode(), nullptr,
         [](Hub&, Vendor&, RecordingWorld& world, const V&, const Engine::LogCapture&) {
             // This holds because no row above has joined a room; the first JoinRoom comes in the
             // next row.
             EXPECT_TRUE(world.calls.empty());
         }},
        {"a room joined opens a session for the world", T(GameMessage::JoinRoom),
         M::JoinRoom{"HighRidge", "race", 36000, 0}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld& world, const V&, const Engine::LogCapture&) {
             // Session number 0 means that none is open. The number the world is handed must be
             // the hub's open one, as that is how a later message can be matched to its ride.
             EXPECT_EQ(world.calls, (std::vector<std::string>{"JoinRoom race"}));
             EXPECT_NE(hub.OpenSession(), 0u);
             EXPECT_EQ(world.lastSession, hub.OpenSession());
         }},
        {"a rider of the open session reaches the world", T(GameMessage::AddPlayer),
         M::Json{ProfileJson(9, 0)}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld& world, const V&, const Engine::LogCapture&) {
             EXPECT_EQ(world.calls, (std::vector<std::string>{"AddPlayer 9"}));
             EXPECT_EQ(world.lastSession, hub.OpenSession());
         }},
        {"a count past 2^31 reaches the world whole", T(GameMessage::PlayersTotal), Hex("80000001"),
         nullptr,
         [](Hub&, Vendor&, RecordingWorld& world, const V&, const Engine::LogCapture&) {
             // 80000001 is 2147483649, and a signed 32-bit read would turn it into -2147483647.
             // The handler passes a 64-bit number on, so the text shows the full count.
             EXPECT_EQ(world.calls, (std::vector<std::string>{"PlayersTotal 2147483649"}));
         }},
        {"a sprint row of a road event", T(GameMessage::SessionResult), sprint.Encode(),
         withEvent(Kelm::RaceFormat::Road),
         [](Hub& hub, Vendor&, RecordingWorld& world, const V& raised, const Engine::LogCapture&) {
             ASSERT_EQ(hub.MyOnlineEvent->resultsSprint.size(), 1u);
             EXPECT_EQ(hub.MyOnlineEvent->resultsSprint[0].points, 15.0f);
             EXPECT_EQ(hub.MyOnlineEvent->resultsSprint[0].lastName, "Berg");
             EXPECT_EQ(raised, V{"RemoteSessionResult"});
             EXPECT_TRUE(world.calls.empty());
         }},
        {"a sprint row of a time trial raises nothing", T(GameMessage::SessionResult),
         sprint.Encode(), withEvent(Kelm::RaceFormat::IndividualTimeTrial),
         [](Hub& hub, Vendor&, RecordingWorld&, const V& raised, const Engine::LogCapture&) {
             // The row is stored just as for a road event; it is the event's format alone that
             // keeps RemoteSessionResult from being raised.
             EXPECT_EQ(hub.MyOnlineEvent->resultsSprint.size(), 1u);
             EXPECT_TRUE(raised.empty());
         }},
        {"a finishing row goes to the stage list and the session", T(GameMessage::SessionResult),
         M::SessionResult{0, 9, "Ana", "Berg", "SE", 3600}.Encode(),
         withEvent(Kelm::RaceFormat::Road),
         [](Hub& hub, Vendor&, RecordingWorld& world, const V&, const Engine::LogCapture&) {
             ASSERT_EQ(hub.MyOnlineEvent->resultsStage.size(), 1u);
             EXPECT_EQ(hub.MyOnlineEvent->resultsStage[0].time, 3600.0f);
             EXPECT_EQ(world.calls, (std::vector<std::string>{"SessionResult Berg 9"}));
         }},
        {"quit statistics close the session", T(GameMessage::QuitStats),
         M::QuitStats{"Paradise Loop Race", 10, 5, 15, 100, 20, 120, 2, 7}.Encode(), nullptr,
         [](Hub& hub, Vendor&, RecordingWorld&, const V& raised, const Engine::LogCapture&) {
             ASSERT_TRUE(hub.MyQuitStats);
             EXPECT_EQ(hub.MyQuitStats->sessionName, "Paradise Loop Race");
             EXPECT_EQ(hub.MyQuitStats->kredosTotal, 120);
             EXPECT_EQ(hub.MyQuitStats->totalEventStarters, 7);
             EXPECT_EQ(raised, V{"QuitStats"});
             // From here on no session is open, which is what the last row builds on.
             EXPECT_EQ(hub.OpenSession(), 0u);
         }},
        {"a rider of an ended session is dropped", T(GameMessage::AddPlayer),
         M::Json{ProfileJson(10, 0)}.Encode(), nullptr,
         [](Hub&, Vendor&, RecordingWorld& world, const V&, const Engine::LogCapture& log) {
             // The same message reached the world a few rows up while the session was open. Now it
             // is dropped, with one warning that says why.
             EXPECT_TRUE(world.calls.empty());
             EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "AddPlayer for a session"), 1);
         }},
    };
}

TEST_F(OnlineHub, EachHandlerTakesItsRecordedPayloadThroughTheFramePump) {
    RawGameServer peer;
    ASSERT_TRUE(ConnectTo(peer));
    // Starts from a blank profile, so the id and balance the first row looks for can only have
    // come from its payload.
    store->myOnlinePlayer = std::make_shared<Kelm::OnlinePlayer>();

    std::vector<std::string> raised;
    // The name is copied into the listener, as it changes with each turn of the loop, while the
    // list is captured by reference. TearDown removes the listeners again.
    for (const char* name : EventNames)
        hub->SetEventListener(name, [&raised, name] { raised.push_back(name); });

    for (const HandlerCase& test : HandlerCases()) {
        SCOPED_TRACE(test.name);
        raised.clear();
        recorder->calls.clear();
        if (test.before)
            test.before(*hub, *store, *recorder);
        // Created after the preparation and anew for each row, so its counts hold just what was
        // logged while this payload was handled.
        Engine::LogCapture log;
        peer.SendRaw(test.type, test.payload);
        // The hub answers a ping in the order received, so its answer means the row was
        // handled.
        peer.Send(GameMessage::Ping, {});
        // Kept across frames because Received empties the socket: the answer is seen in one frame
        // only. Other frames the hub sends back meanwhile are read and dropped here.
        bool answered = false;
        ASSERT_TRUE(Frames([&] {
            for (const GameFrame& frame : peer.Received())
                answered = answered || frame.Message() == GameMessage::Ping;
            return answered;
        }));
        // An ASSERT that fails inside a check leaves that lambda and not the loop, so the
        // following rows still run, on whatever state the failed one left.
        test.check(*hub, *store, *recorder, raised, log);
    }
}

// The world checks what it stores; the hub hands splines on whole and in the order they came.
TEST_F(OnlineHub, ReceivedSplinesGoToTheWorldInArrivalOrder) {
    RawGameServer peer;
    ASSERT_TRUE(ConnectTo(peer));
    peer.Send(GameMessage::JoinRoom, M::JoinRoom{"HighRidge", "Ride", 36000, 0}.Encode());
    auto spline = [](const std::string& json) {
        return M::SplineData{Engine::Gzip::Compress(json), Vendor::GetMD5checksum(json), true}
            .Encode();
    };
    peer.Send(GameMessage::SplineData, spline("first"));
    peer.SendRaw(T(GameMessage::SplineData), Hex("0000"));  // short of its layout
    peer.Send(GameMessage::SplineData, spline("second"));
    // Three calls are the room and the two whole splines. The five further frames give an unwanted
    // fourth call time to show up before the lists are compared.
    ASSERT_TRUE(Frames([&] { return recorder->calls.size() >= 3; }));
    game->RunFrames(5);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{
                                   "JoinRoom Ride", "Spline " + Vendor::GetMD5checksum("first"),
                                   "Spline " + Vendor::GetMD5checksum("second")}));
}

TEST_F(OnlineHub, AReadingGoesByUdpBehindTheServersTicket) {
    RawGameServer peer;
    // Opened before the hub connects, so a datagram sent too early would be waiting here and be
    // noticed.
    peer.OpenUdp();
    ASSERT_TRUE(ConnectTo(peer));
    // No ticket yet: nothing goes out.
    hub->SendMetricReading({210, 92, 150, 0});
    peer.Send(GameMessage::UDPTicket, M::UdpTicket{"T1k3t5"}.Encode());
    ASSERT_TRUE(Frames([&] { return hub->UDPTicket == "T1k3t5"; }));
    // Frames have run since the reading was handed over, so a datagram for it would have arrived.
    // The first reading is dropped for good, not kept until the ticket comes.
    EXPECT_FALSE(peer.Datagram());
    hub->SendMetricReading({250, 95, 155, 0});
    std::optional<Bytes> datagram;
    ASSERT_TRUE(Frames([&] { return (datagram = peer.Datagram()).has_value(); }, 5000));
    // The datagram carries the ticket in front of an ordinary frame. Splitting it checks both: the
    // ticket must be the one the server gave out, and the frame must hold the second reading, 250
    // and not 210.
    const auto parts = GameFraming::ReadClientDatagram(*datagram);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->ticket, "T1k3t5");
    EXPECT_EQ(parts->frame.Message(), GameMessage::Reading);
    const M::ReadingSent reading = M::ReadingSent::Decode(parts->frame.payload);
    EXPECT_EQ(reading.power, 250);
    EXPECT_EQ(reading.cadence, 95);
    EXPECT_EQ(reading.heartRate, 155);
}

TEST_F(OnlineHub, LoadRemoteAssetsAsksTheContentManagerForANewPass) {
    RawGameServer peer;
    ASSERT_TRUE(ConnectTo(peer));
    Engine::Handle<Engine::GameObject> object = game->CreateObject("Content");
    Engine::Handle<RemoteAssetManager> assets = object->AddComponent<RemoteAssetManager>();
    // Makes sure the component just added is the one the hub will find through Instance().
    // Otherwise the flag set below would sit on an object the message never reaches.
    ASSERT_EQ(RemoteAssetManager::Instance(), assets.Get());
    // Set by hand so that the message has something to change; the wait ends when the flag has
    // been cleared again.
    assets->ContentDownloadRejected = true;
    peer.Send(GameMessage::LoadRemoteAssets, {});
    EXPECT_TRUE(Frames([&] { return !assets->ContentDownloadRejected; }, 5000));
    // The game is shared by the suite, so the object is taken out again, and two frames let the
    // destruction finish before the next test.
    game->Destroy(*object);
    game->RunFrames(2);
}

TEST_F(OnlineHub, SortieOfTheGameClosesItWithoutALostLinkAndShowsTheServersMessage) {
    RawGameServer peer;
    ASSERT_TRUE(ConnectTo(peer));
    Engine::LogCapture log;
    peer.Send(GameMessage::Sortie,
              M::Sortie{"Game", "You have logged in on another device."}.Encode());
    ASSERT_TRUE(Frames([&] { return !hub->GameClientConnected(); }));
    // A few more frames give a reconnect time to begin, if there were to be one. Without them the
    // two checks below could pass merely because they looked too early.
    game->RunFrames(10);
    EXPECT_EQ(NoticeShown(), "You have logged in on another device.");
    // Closed by choice: no reconnect to the login server follows.
    EXPECT_FALSE(hub->LoginClient().Connected());
    EXPECT_FALSE(log.Contains("Connecting"));
}

// --- Flows against the real servers ---

TEST_F(OnlineHub, WithNoLoginServerTheConnectEndsWithTheNotice) {
    hub->LoginHost = "";
    hub->InitialConnectFromUI();
    ASSERT_TRUE(Frames([&] {
        return NoticeShown() == "Oops! The login server is not responding. Please try again later.";
    }));
    EXPECT_FALSE(hub->LoginClient().Connected());
}

TEST_F(OnlineHub, TheHubLogsInAgainAfterTheLoginServerRestarts) {
    ASSERT_TRUE(LogIn());
    // Both ports are noted first, as StartServer destroys the server they are asked of. The new
    // one must come up on the same login port, because that is where the hub still looks.
    const int loginPort = server->LoginPort();
    const int gamePort = server->GamePort();
    StartServer(loginPort, gamePort);
    // Cleared after the restart, so the profile the wait finds must come from a new login. No
    // connect is called here: the hub has to begin it by itself.
    store->myOnlinePlayer.reset();
    ASSERT_TRUE(Frames([&] {
        return store->myOnlinePlayer && store->myOnlinePlayer->id == userId &&
               hub->LoginClient().Connected();
    }));
}

TEST_F(OnlineHub, AStorePurchaseIsSettledByTheLoginServer) {
    ASSERT_TRUE(LogIn());
    auto item = std::make_shared<Kelm::KitItem>();
    item->id = "KitWheels_UnbrandedC17Disc";
    item->name = "Unbranded C17 Disc";
    item->cost = 1200;
    item->rank = 1;
    const int before = store->myOnlinePlayer->kredos;
    // The account must be able to pay, or a refusal would be about money. From a balance of 5000,
    // the wait below looks for 3800.
    ASSERT_GE(before, item->cost);
    bool purchased = false;
    Kelm::GameStore::ConfirmOnlinePurchase(item, [&] { purchased = true; });
    // The callback, the item and the new balance need not come in the same frame, so the wait asks
    // for all three together.
    ASSERT_TRUE(Frames([&] {
        const auto& held = store->myOnlinePlayer->inventory;
        return purchased && std::find(held.begin(), held.end(), item->id) != held.end() &&
               store->myOnlinePlayer->kredos == before - item->cost;
    }));

    // The server refuses what it does not sell, whatever the client believes.
    auto unknown = std::make_shared<Kelm::KitItem>(*item);
    // A copy of the item just bought, under an id the server does not know. Its cost is 0, so the
    // refusal cannot come from the balance, and the client has no reason of its own to stop the
    // request.
    unknown->id = "KitWheels_Invented";
    unknown->cost = 0;
    purchased = false;
    Kelm::GameStore::ConfirmOnlinePurchase(unknown, [&] { purchased = true; });
    ASSERT_TRUE(Frames([&] { return NoticeShown() == "This item is not for sale"; }));
    EXPECT_FALSE(purchased);
    EXPECT_EQ(store->myOnlinePlayer->kredos, before - item->cost);
}

// The port players are sent to may be another than the one the server listens on (a relay
// in front of it, as the group ride below has), but it must be a port one can connect to.
TEST(GameServerOptions, APublicGamePortMustBeARealPort) {
    // The two numbers lie just outside the range from 1 to 65535 on either side; the others are
    // not numbers at all.
    for (const std::string bad : {"0", "65536", "port", ""}) {
        SCOPED_TRACE(bad);
        const ProgramRun run =
            RunProgram({GameServerPeer::Binary(), "--login-port", "0", "--game-port", "0", "--web",
                        "http://127.0.0.1:1", "--data", "/nonexistent", "--public-game-port", bad});
        // The exit code alone could stem from another argument, so the error text has to name this
        // option as well.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("--public-game-port needs a port number from 1 to 65535"),
                  std::string::npos)
            << run.err;
    }
}

// One ride: the route spline exchanges with a raw peer, then the real game server lost.
TEST_F(OnlineHub, LosingTheGameServerDuringARideShowsDisconnected) {
    World* world = World::Instance();
    std::shared_ptr<Kelm::Map> map = store->maps.Get("RidersParadise");
    ASSERT_TRUE(map);
    auto rider = AddStoredRider(*store, "me-0001", "");
    // A ride started locally, without an event or a login. It gives the test a real route spline
    // to publish and a ride to lose the server in.
    auto session =
        world->StartTraining(nullptr, map, map->routes.Get("RidersParadise-Short"),
                             Kelm::Discipline::Road, rider, {}, 32400, Kelm::Weather::Clear, 0, 0);
    ASSERT_TRUE(session);
    ASSERT_TRUE(RunFramesUntil(
        *game, [&] { return world->InGame() && !world->SceneLoading; }, 20000));
    ASSERT_TRUE(session->spline);

    {
        // The route spline published twice before the first answer: one exchange at a time.
        RawGameServer peer;
        ASSERT_TRUE(ConnectTo(peer));
        std::vector<std::string> matched;
        // Two requests for the same spline, made before any answer. The second callback marks its
        // text with "again", so the order of the answers can be read from the list.
        world->PublishOwnSpline(session->spline,
                                [&](const std::string& checksum) { matched.push_back(checksum); });
        world->PublishOwnSpline(session->spline, [&](const std::string& checksum) {
            matched.push_back("again " + checksum);
        });
        std::vector<GameFrame> seen;
        auto asked = AwaitSent(peer, seen, GameMessage::SplineMatch, 1);
        ASSERT_EQ(asked.size(), 1u);
        // Ten frames in which the second request could go out. The next call returns at once with
        // the count so far, which must still be 1, as the first request has had no answer.
        game->RunFrames(10);
        EXPECT_EQ(AwaitSent(peer, seen, GameMessage::SplineMatch, 1).size(), 1u);
        const std::string checksum = M::Text::Decode(asked[0].payload).text;
        EXPECT_EQ(world->GetRemoteSpline(checksum).Get(), session->spline.Get());

        // The answer false means the server does not have the spline, so the client has to send
        // the whole of it next.
        peer.Send(GameMessage::SplineMatch, M::SplineMatchAnswer{false}.Encode());
        const auto data = AwaitSent(peer, seen, GameMessage::SplineData, 1);
        ASSERT_EQ(data.size(), 1u);
        const M::SplineData sent = M::SplineData::Decode(data[0].payload);
        EXPECT_EQ(sent.checksum, checksum);
        // The receiver can check a spline by itself: the unpacked text must hash to the checksum
        // that was asked about.
        const auto json = Engine::Gzip::DecompressText(sent.gzip);
        ASSERT_TRUE(json);
        EXPECT_EQ(Vendor::GetMD5checksum(json.Value()), checksum);
        // Once the data is out, the second request follows. It is answered with true, which
        // settles it without the spline being sent again, and both callbacks have run by the end,
        // in the order they were made.
        ASSERT_EQ(AwaitSent(peer, seen, GameMessage::SplineMatch, 2).size(), 2u);
        peer.Send(GameMessage::SplineMatch, M::SplineMatchAnswer{true}.Encode());
        ASSERT_TRUE(Frames([&] { return matched.size() == 2; }));
        EXPECT_EQ(matched, (std::vector<std::string>{checksum, "again " + checksum}));
        // The hub hangs up before the peer goes out of scope. If the peer closed first, the hub
        // would see a lost link during a ride and show "Disconnected" ahead of the part that tests
        // it.
        hub->Disconnect();
    }

    std::optional<bool> connected;
    hub->ClientConnect(hub->GameClient(), "127.0.0.1", server->GamePort(),
                       [&](bool ok) { connected = ok; });
    ASSERT_TRUE(Frames([&] { return connected.value_or(false); }));

    // Restarting on the same ports cuts the open game connection. A server is listening again
    // straight away, so if the hub tried to log in again it could succeed, and the check on the
    // login client below would notice.
    StartServer(server->LoginPort(), server->GamePort());
    Engine::UITestHarness ui(*game);
    ASSERT_TRUE(Frames([&] { return ui.IsShown("GameUI/Disconnected"); }));
    EXPECT_EQ(ui.TextOf("GameUI/Disconnected/Panel/Title"), "Disconnected");
    // During a ride the hub does not go back to the login server.
    EXPECT_FALSE(hub->LoginClient().Connected());
    EXPECT_TRUE(world->InGame());
    // Its OK ends the ride and goes back to the menus.
    ASSERT_TRUE(ui.Click("GameUI/Disconnected/Panel/OK"));
    // Leaving the ride and unloading it are separate steps, so both are waited for; the later
    // checks and the next test need the menus fully back.
    EXPECT_TRUE(Frames([&] { return !world->InGame() && !world->Unloading(); }));
    EXPECT_FALSE(ui.IsShown("GameUI/Disconnected"));
    EXPECT_FALSE(world->Session());
}

// The two halves together: the game joins event 1 through the hub, the real game server puts
// it in the room, and another client's rider comes, rides with the server's states and goes.
TEST_F(OnlineHub, AJoinedRideShowsAnotherClientsRiderMovingWithTheServerUntilItLeaves) {
    // Undoes what SetUp did: with the recorder in place the join would be written down and no ride
    // would start.
    hub->worldHandlers =
        std::make_shared<WorldMessageForwarder>(hub->SelfAs<GameServerClientUtility>());
    World* world = World::Instance();
    ASSERT_TRUE(LogIn());
    // The player's online rider is saved to the profile before riding online.
    store->myOnlinePlayer->rider = AddStoredRider(*store, "rae-online", "");
    bool saved = false;
    // The rider has to be on the server before the join. The answer replaces the stored profile,
    // so the rider is looked for again afterwards to see that it came back with it.
    hub->SetEventListener("GotPlayerDataOnSave", [&] { saved = true; });
    hub->SendSaveMultiplayerData(*store->myOnlinePlayer);
    ASSERT_TRUE(Frames([&] { return saved; }));
    ASSERT_TRUE(store->myOnlinePlayer->rider);
    Kelm::OnlineEvent event;
    event.id = 1;
    hub->SendEnterOnlineEvent(event);
    hub->SendJoinOnlineEvent(event);
    std::shared_ptr<Kelm::Session> session;
    ASSERT_TRUE(Frames(
        [&] {
            // Asked for in every frame, as the session does not exist until the server's room
            // message has come through. The wait also covers the loading of the scene and the
            // player's own rider, which the steps below use.
            session = world->Session();
            return session && session->online && world->InGame() && !world->SceneLoading &&
                   session->myPlayer;
        },
        30000));
    ASSERT_TRUE(session->spline);

    OtherClient bo;
    bo.email = "bo@example.com";
    std::tie(bo.userId, bo.key) = Enrol(bo.email, "Bo");
    bo.rider = AddStoredRider(*store, "bo-online", "");
    ASSERT_NE(bo.userId, 0);
    ASSERT_TRUE(JoinEventAs(bo));
    // Bo's client rides the same route, as a client does once its route is matched.
    bo.JoinRouteOf(session->spline.Get());

    // Bo's client sends 300 W whenever this runs. The waits call it in each frame, and the metrics
    // are later expected to show the same number.
    auto ride = [&] { bo.Ride(300); };
    RemotePlayer* rider = nullptr;
    ASSERT_TRUE(Frames([&] {
        ride();
        // Fetched again in each frame until the rider and its follower exist. The pointer is used
        // from then on and stays good until Bo quits, when the world removes the rider.
        rider = world->GetRemotePlayerById(bo.userId).Get();
        return rider != nullptr && rider->MouseController.Get() != nullptr &&
               rider->MouseController->spline.Get() != nullptr && bo.ownState &&
               bo.ownState->distance > 5.0f;
    }));
    EXPECT_EQ(rider->gameObject->name, World::RemotePlayerName(bo.userId));
    // Its follower is where the server has it, give or take a state's travel.
    ASSERT_TRUE(Frames([&] {
        ride();
        return bo.ownState && rider->MouseController->TF() > 0.0f;
    }));
    // Both are shares of the spline's length, so 0.02 allows two hundredths of it: a follower at
    // 0.110 passes against a server position of 0.100, one at 0.125 does not.
    const float tfGap = std::abs(rider->MouseController->TF() - bo.ownState->position);
    EXPECT_LT(tfGap, 0.02f) << rider->MouseController->TF() << " vs " << bo.ownState->position;
    EXPECT_GT(rider->SpeedMps(), 0.0f);

    WatchAndChatWith(bo, *rider, [&] { ride(); });

    // Bo quits: the server removes the rider from this ride.
    bo.game.SendGameMessage(GameMessage::Quit, {});
    // From here on the pointer to Bo's rider must not be used. The game object has to be gone
    // along with the world's entry, while the player's own rider stays.
    ASSERT_TRUE(Frames([&] { return !world->GetRemotePlayerById(bo.userId); }));
    EXPECT_FALSE(game->Find(World::RemotePlayerName(bo.userId)));
    EXPECT_TRUE(session->myPlayer);

    world->QuitGame();
    EXPECT_TRUE(Frames([&] { return !world->Unloading() && !world->InGame(); }));
}

// Three game clients, each a process of its own (the test binary run again as
// GroupRideClient), ride event 1 on the real game server, two on scripted power and one on the
// game's simulated trainer, with their datagrams through a relay that drops a fifth of them
// and delivers a fifth late. Each sees the same riders in the same order, each rider's
// follower where the server has it and never pulled back by a late state, and a spline turn
// one reports reaches the others. Then, in turn: one client is killed and its rider leaves
// the others' rides; the game server is killed, each client shows "Disconnected", ends the ride
// with its activity kept on OK and joins again once the server is back; each ends with the
// server's quit statistics.
TEST_F(OnlineHub, ThreeClientsRideOneEventThroughItsFaults) {
    constexpr int Riders = 3;
    constexpr int Victim = Riders - 1;
    // 0: the simulated trainer.
    const int powers[Riders] = {0, 400, 60};
    TempDir dir("tavrin-group-ride");
    std::vector<int> ids;
    std::vector<pid_t> children;
    std::vector<std::string> keys;
    // All accounts are made before the first child is started, because each child is told the ids
    // of the client that turns and of the one that gets killed.
    for (int i = 0; i < Riders; ++i) {
        const auto [id, key] = Enrol("group" + std::to_string(i) + "@example.com", "Group");
        ASSERT_NE(id, 0);
        ids.push_back(id);
        keys.push_back(key);
    }
    // The players are sent to the relay, which passes everything on to the server.
    const int loginPort = server->LoginPort(), gamePort = server->GamePort();
    // The relay comes up before the server restarts, since its port goes into the server's
    // options. The server still listens on its old port, and the relay passes on to that.
    LossyRelay relay(gamePort, {0.2, 0.2, 7});
    const std::vector<std::string> behindRelay = {"--public-game-port",
                                                  std::to_string(relay.Port())};
    StartServer(loginPort, gamePort, behindRelay);
    for (int i = 0; i < Riders; ++i) {
        const std::string email = "group" + std::to_string(i) + "@example.com";
        const std::string& key = keys[i];
        std::vector<std::string> env;
        // The children inherit the environment except for two groups of names. rfind at position 0
        // tests for a prefix, so GTEST_ settings such as a filter or a shard cannot keep a child
        // from running its one test, and old TAVRIN_GROUP_ values cannot mix with the new ones.
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::string(*entry).rfind("TAVRIN_GROUP_", 0) != 0 &&
                std::string(*entry).rfind("GTEST_", 0) != 0)
                env.emplace_back(*entry);
        env.push_back("TAVRIN_GROUP_RIDE=" + std::to_string(i));
        env.push_back("TAVRIN_GROUP_DIR=" + dir.Path().string());
        env.push_back("TAVRIN_GROUP_RIDERS=" + std::to_string(Riders));
        env.push_back("TAVRIN_GROUP_POWER=" + std::to_string(powers[i]));
        env.push_back("TAVRIN_GROUP_EMAIL=" + email);
        env.push_back("TAVRIN_GROUP_KEY=" + key);
        // The second client turns onto another spline; the others must hear of it.
        env.push_back("TAVRIN_GROUP_TURNER=" + std::to_string(ids[1]));
        env.push_back("TAVRIN_GROUP_VICTIM=" + std::to_string(ids[Victim]));
        env.push_back("TAVRIN_GROUP_LOGIN_PORT=" + std::to_string(loginPort));
        env.push_back("TAVRIN_LOG_QUIET=1");
        // The pointers lead into the strings of env, so env must not grow or change between here
        // and the spawn. posix_spawn needs the null pointer to find the end of the list.
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        // The link is resolved to the real path of this very binary, so the child runs the same
        // build wherever the test was started from.
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=GroupRideClient.*";
        char* argv[] = {self.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        const std::string log = (dir.Path() / (std::to_string(i) + ".log")).string();
        // The child's standard output goes into its own log, and standard error is then made a
        // copy of it. The order matters: copied first, standard error would still go where the
        // parent's output goes. The log is read below if the client fails.
        posix_spawn_file_actions_addopen(&output, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&output, 1, 2);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), &output, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&output);
        children.push_back(pid);
    }
    // How many clients have left the mark in the shared folder.
    auto marked = [&](const std::string& mark) {
        int done = 0;
        for (int i = 0; i < Riders; ++i)
            done += std::filesystem::exists(dir.Path() / (std::to_string(i) + mark));
        return done;
    };
    // Clients poll for the file's existence and read it at once. The text is therefore written
    // under another name and closed, and the rename makes it appear complete; written in place, it
    // could be found while still empty.
    auto announce = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.Path() / (name + ".tmp")) << text << '\n';
        std::filesystem::rename(dir.Path() / (name + ".tmp"), dir.Path() / name);
    };
    // The faults, dealt out in turn as the clients get to them.
    int stage = 0;
    // Called over and over from the wait below and moves at most one stage per call. A fault is
    // dealt only when the clients concerned have left their mark, so none is hit while still busy
    // with the step before. After the first stage one client is dead, hence Riders - 1.
    auto dealFaults = [&] {
        if (stage == 0 && marked(".faults") == Riders) {
            kill(children[Victim], SIGKILL);
            // The time is a raw steady clock count, which processes on one Linux machine share. A
            // client subtracts it from its own clock to tell how long the rider stayed after the
            // kill.
            announce("killed",
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
            ++stage;
        } else if (stage == 1 && marked(".removed") == Riders - 1) {
            server->Kill();
            ++stage;
        } else if (stage == 2 && marked(".menus") == Riders - 1) {
            // The relay's port has to be given again, or the clients that rejoin would be sent
            // past the relay.
            StartServer(loginPort, gamePort, behindRelay);
            announce("server-back", "back");
            ++stage;
        }
    };
    // Each child ends by itself; one still running after the wait is stopped.
    std::vector<int> statuses(Riders, -1);
    // One deadline for all the children together, not 180 seconds for each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    for (int i = 0; i < Riders; ++i) {
        // waitpid returns 0 while the child still runs and otherwise fills in its status. The
        // children are waited for in turn, but the faults are dealt from inside the loop, so
        // waiting for the first does not hold up the others. The killed client's pid stays
        // reserved until its turn comes.
        while (waitpid(children[i], &statuses[i], WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                // After the kill, a blocking wait collects the child, so none is left behind. Its
                // status then shows SIGKILL, which counts as a failure for the clients that should
                // have ended by themselves.
                kill(children[i], SIGKILL);
                waitpid(children[i], &statuses[i], 0);
                break;
            }
            dealFaults();
            game->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    const LossyRelay::Counts datagrams = relay.DatagramCounts();
    // The suite's later tests meet the server itself.
    StartServer(loginPort, gamePort);
    EXPECT_EQ(stage, 3) << "faults dealt";
    // Shows that the faults really took place; with a relay that passed everything on, the
    // smoothness checks would prove little.
    EXPECT_GT(datagrams.dropped, 0u);
    EXPECT_GT(datagrams.reordered, 0u);

    std::vector<std::vector<std::pair<int, int>>> orders;  // (place, id) per client
    std::set<std::string> turns;                           // the checksums turned onto, as heard
    for (int i = 0; i < Riders; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        const bool victim = i == Victim;
        // The killed client has to end by that very signal. For the others a normal exit with code
        // 0 is needed, which gtest gives when no check failed.
        const bool ended = victim ? WIFSIGNALED(statuses[i]) && WTERMSIG(statuses[i]) == SIGKILL
                                  : WIFEXITED(statuses[i]) && WEXITSTATUS(statuses[i]) == 0;
        if (!ended) {
            // What the client said of its failure.
            std::ifstream log(dir.Path() / (std::to_string(i) + ".log"));
            std::string said;
            for (std::string line; std::getline(log, line);)
                if (line.find("Failure") != std::string::npos ||
                    line.find("Value of") != std::string::npos ||
                    line.find("rider") != std::string::npos ||
                    line.find("[error]") != std::string::npos)
                    said += line + "\n";
            ADD_FAILURE() << "client " << i << " failed:\n" << said;
        }
        std::ifstream seen(dir.Path() / (std::to_string(i) + ".txt"));
        std::vector<std::pair<int, int>> order;
        std::set<std::string> kinds;
        for (std::string line; std::getline(seen, line);) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            // Each kind of line found is noted here, so a client that stopped writing early is
            // caught below even if the lines it did write are fine.
            kinds.insert(kind);
            if (kind == "rider") {
                int id = 0, place = 0;
                // Starts at a value the check refuses, so a line that ends before this number
                // fails instead of passing on a default. The 99 seconds further down serve the
                // same purpose.
                float gap = 1;
                words >> id >> place >> gap;
                // The place comes first in the pair, so sorting puts the riders in road order. The
                // clients list them in whatever order they hold them, and only after the sort can
                // the lists be compared.
                order.emplace_back(place, id);
                // The follower runs on from the server's last state only until the next one.
                EXPECT_LT(gap, 0.01f) << "rider " << id;
            } else if (kind == "smooth") {
                float serverBack = 1, followerBack = 1, bodyJump = 1;
                int frames = 0;
                words >> serverBack >> followerBack >> bodyJump >> frames;
                std::cout << "client " << i << " over " << frames
                          << " frames: server distance back " << serverBack << ", follower back "
                          << followerBack << ", body step beyond its speed " << bodyJump << '\n';
                // No late state is taken, so no rider is pulled back by one. A follower still
                // steps back a little where a fresh state finds it run on too far at the last
                // speed (frame timing, a rider easing off), and a body catching up with its
                // follower steps a little faster than its speed: both stay far below the 50
                // units at which a body jumps, on a loaded machine too.
                EXPECT_LE(serverBack, 0.0f);
                EXPECT_LT(followerBack, 10.0f);
                EXPECT_LT(bodyJump, 10.0f);
                EXPECT_GT(frames, 20);
            } else if (kind == "turn") {
                int from = 0;
                std::string checksum;
                words >> from >> checksum;
                EXPECT_EQ(from, ids[1]);
                // A set, so two clients reporting the same checksum leave one entry, and differing
                // reports would leave two.
                turns.insert(checksum);
            } else if (kind == "removed") {
                int id = 0;
                float seconds = 99;
                std::size_t left = 0;
                words >> id >> seconds >> left;
                EXPECT_EQ(id, ids[Victim]);
                // The server leaves the rider's room as soon as its connection closes.
                EXPECT_LT(seconds, 5.0f);
                EXPECT_EQ(left, static_cast<std::size_t>(Riders - 1));
                std::cout << "client " << i << ": the killed client's rider went after " << seconds
                          << " s\n";
            } else if (kind == "disconnected") {
                int inGame = 0;
                words >> inGame;
                EXPECT_EQ(inGame, 1) << "the ride waits for the player's OK";
            } else if (kind == "left") {
                int savedActivity = 0, writtenOnline = 0, noTicket = 1;
                float distance = 0;
                words >> savedActivity >> writtenOnline >> distance >> noTicket;
                EXPECT_EQ(savedActivity, 1);
                EXPECT_EQ(writtenOnline, 1);
                EXPECT_GT(distance, 8.0f);
                EXPECT_EQ(noTicket, 0) << "readings sent after the link went";
            } else if (kind == "rejoined") {
                std::size_t count = 0;
                words >> count;
                EXPECT_EQ(count, static_cast<std::size_t>(Riders - 1));
            } else if (kind == "quit") {
                int noTicket = 1, position = 0, starters = 0;
                std::string name;
                words >> noTicket >> position >> starters;
                // The name contains spaces, so the rest of the line is taken whole, after the
                // blank in front of it has been skipped.
                std::getline(words >> std::ws, name);
                EXPECT_EQ(noTicket, 0) << "readings sent while the ride unloads";
                EXPECT_EQ(name, "Paradise Loop Race");
                // Each left before the finish, so none has a place among the starters, who
                // are the two that joined again after the server came back.
                EXPECT_EQ(position, 0);
                EXPECT_EQ(starters, Riders - 1);
            }
        }
        // The killed client is expected to have written up to the turn and nothing later. The
        // others share one list without "turn", since the client that turns writes no such line;
        // the number of turns heard is checked at the end.
        const std::set<std::string> expected =
            victim ? std::set<std::string>{"rider", "smooth", "turn"}
                   : std::set<std::string>{"rider", "smooth",   "removed", "disconnected",
                                           "left",  "rejoined", "quit"};
        for (const std::string& kind : expected)
            EXPECT_TRUE(kinds.count(kind)) << "no " << kind << " line";
        std::sort(order.begin(), order.end());
        orders.push_back(order);
    }
    // Stops here if the first client did not list all the riders, because the checks below read
    // its first, second and last entry.
    ASSERT_EQ(orders[0].size(), static_cast<std::size_t>(Riders));
    for (int i = 1; i < Riders; ++i)
        EXPECT_EQ(orders[i], orders[0]) << "client " << i;
    // Both other clients heard the one turn.
    EXPECT_EQ(turns.size(), 1u);
    // The strongest rider leads and the weakest trails, the simulated trainer between them.
    EXPECT_EQ(orders[0].front().second, ids[1]);
    EXPECT_EQ(orders[0][1].second, ids[0]);
    EXPECT_EQ(orders[0].back().second, ids[2]);
}

}  // namespace
