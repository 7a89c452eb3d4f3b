/*
 * Runs the real game server client over loopback sockets against a peer that sends exactly the
 * bytes a test gives it. The client is driven as in the game: its per-frame update is called
 * repeatedly, and frames, datagrams, a lost link and the outcome of a connect are gathered for the
 * test to look at. These records have no lock, so the tests count on the callbacks coming on the
 * thread that pumps. The cases cover split frames, sending order, lost and chosen disconnects, bad
 * lengths, UDP filtering, reconnecting from inside a handler and a refused connect.
 */
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <functional>
#include <thread>

#include "Scripts/Online/GameMessages.h"
#include "Scripts/Online/GameServerClient.h"
#include "engine/Core/Log.h"

namespace {

using asio::ip::tcp;
using asio::ip::udp;
using namespace std::chrono_literals;

// What the connection handed over, in order.
struct Received : GameServerListener {
    // Frames from TCP and datagrams from UDP are kept apart, so a test can tell which way a
    // message came.
    std::vector<GameFrame> frames;
    std::vector<GameFrame> datagrams;
    int lost = 0;
    // An optional reaction to a frame, called from inside the client's own handing over. It may
    // send or connect through the client it is given.
    std::function<void(GameServerClient&, const GameFrame&)> onFrame;

    void HandleData(GameServerClient& connection, const GameFrame& frame) override {
        // Recorded before the reaction runs, so the frame counts even when the reaction moves the
        // client to another server.
        frames.push_back(frame);
        if (onFrame) {
            onFrame(connection, frame);
        }
    }
    void HandleUDPData(GameServerClient&, const GameFrame& datagram) override {
        datagrams.push_back(datagram);
    }
    void HandleConnectionLost(GameServerClient&) override { ++lost; }
};

// A raw server on loopback that writes and reads bytes exactly as a test says: the far end
// of the wire, with a UDP socket on the same port as the real servers have.
class RawPeer {
public:
    // Port 0 lets the system choose a free port, so tests running side by side do not collide. The
    // acceptor listens from here on, which lets a client's connect succeed before Accept is
    // called.
    RawPeer() : acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {}
    int Port() const { return acceptor.local_endpoint().port(); }
    // Blocks until a client has connected. The new link takes the place of the one held before, so
    // one peer can serve several connects in turn.
    void Accept() { socket = acceptor.accept(); }
    void Write(const Bytes& bytes) { asio::write(socket, asio::buffer(bytes)); }
    // Blocks until one whole frame has come: two bytes of type and four of length, then exactly
    // that many payload bytes. It does its own framing, so what the client sends is not checked
    // with the client's splitter.
    GameFrame ReadFrame() {
        Bytes header(6);
        asio::read(socket, asio::buffer(header));
        GameFrame frame;
        frame.type = static_cast<std::uint16_t>(ByteTools::BytesToInt(std::span(header).first(2)));
        frame.payload.resize(
            static_cast<std::size_t>(ByteTools::BytesToInt(std::span(header).subspan(2))));
        asio::read(socket, asio::buffer(frame.payload));
        return frame;
    }
    // TCP and UDP ports are separate, so the acceptor's number can be bound again here. Tests that
    // want no UDP listener simply leave this out.
    void OpenUdp() {
        udpSocket.open(udp::v4());
        udpSocket.bind(udp::endpoint(asio::ip::make_address("127.0.0.1"),
                                     static_cast<asio::ip::port_type>(Port())));
    }
    // The client's UDP address, learnt from a datagram it sent.
    udp::endpoint ReceiveDatagram(Bytes& into) {
        // The buffer passed to the socket is as large as the vector is now, so it has to grow
        // before the receive and shrink to the received size after it.
        into.resize(2048);
        udp::endpoint from;
        into.resize(udpSocket.receive_from(asio::buffer(into), from));
        return from;
    }
    void Close() {
        // Taking the error code keeps a failed close from throwing out of the test.
        asio::error_code ignored;
        socket.close(ignored);
    }

    // Declared first because the acceptor and the sockets are built on it and must be destroyed
    // before it.
    asio::io_context io;
    tcp::acceptor acceptor;
    tcp::socket socket{io};
    udp::socket udpSocket{io};
};

// Pumps as the frame loop does until the condition holds or 5 s have passed.
bool PumpUntil(GameServerClient& client, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The update comes before the check, so even a condition that already holds sees one frame
        // of work. A timeout returns false, which is why callers assert the result.
        client.UpdateReadByFrame();
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Gives each test a client that is already connected to its own peer. The listener is declared
// before the client, which calls it and so must not outlive it.
class Connected : public ::testing::Test {
protected:
    void SetUp() override {
        // Everything here runs on one thread: the connect is started, the peer takes the link, and
        // pumping then delivers the outcome. The optional tells no answer yet from an answer of
        // false.
        client.Connect("127.0.0.1", peer.Port(), [this](bool ok) { outcome = ok; });
        peer.Accept();
        ASSERT_TRUE(PumpUntil(client, [this] { return outcome.has_value(); }));
        ASSERT_TRUE(*outcome);
        ASSERT_TRUE(client.Connected());
    }

    RawPeer peer;
    Received received;
    GameServerClient client{received};
    std::optional<bool> outcome;
};

TEST_F(Connected, FramesSplitOverReadsArriveWholeOnceAndInOrder) {
    const Bytes state =
        GameFraming::TcpFrame(GameMessage::RiderState, GameMessages::RiderState{7}.Encode());
    const Bytes chat = GameFraming::TcpFrame(GameMessage::ChatMessage,
                                             GameMessages::ChatReceived{3, false, "hi"}.Encode());
    const Bytes empty = GameFraming::TcpFrame(GameMessage::EventFinished, {});
    // The header in two pieces, the payload in three, then two frames in one write.
    peer.Write(Bytes(state.begin(), state.begin() + 3));
    std::this_thread::sleep_for(5ms);
    peer.Write(Bytes(state.begin() + 3, state.begin() + 6));
    std::this_thread::sleep_for(5ms);
    peer.Write(Bytes(state.begin() + 6, state.begin() + 20));
    client.UpdateReadByFrame();
    // At most 20 of the 38 bytes can have arrived, so nothing may be handed over yet.
    EXPECT_TRUE(received.frames.empty());
    peer.Write(Bytes(state.begin() + 20, state.end() - 1));
    // The frame's missing last byte travels in the same write as two whole frames, so one read may
    // finish three frames together.
    Bytes rest(state.end() - 1, state.end());
    rest.insert(rest.end(), chat.begin(), chat.end());
    rest.insert(rest.end(), empty.begin(), empty.end());
    peer.Write(rest);
    ASSERT_TRUE(PumpUntil(client, [this] { return received.frames.size() >= 3; }));
    EXPECT_EQ(received.frames[0].Message(), GameMessage::RiderState);
    EXPECT_EQ(GameMessages::RiderState::Decode(received.frames[0].payload).playerId, 7);
    EXPECT_EQ(received.frames[1].Message(), GameMessage::ChatMessage);
    EXPECT_EQ(received.frames[2].Message(), GameMessage::EventFinished);
    EXPECT_TRUE(received.frames[2].payload.empty());
    EXPECT_EQ(received.frames.size(), 3u);
}

// The peer reads the frames back one by one, so their order on the wire is compared with the order
// of the calls. The key must reach the server but must not appear in the log.
TEST_F(Connected, SendsFramesWholeInCallOrderAndLogsNoSecret) {
    Engine::LogCapture log;
    const GameMessages::Login login{1.5, "ana@example.com", "secret-key-123", "device"};
    client.SendGameMessage(GameMessage::Login, login.Encode());
    client.SendGameMessage(GameMessage::Ready, {});
    client.SendGameMessage(GameMessage::ChatMessage, GameMessages::ChatSent{0, "go"}.Encode());
    const GameFrame first = peer.ReadFrame();
    EXPECT_EQ(first.Message(), GameMessage::Login);
    EXPECT_EQ(GameMessages::Login::Decode(first.payload).authKey, "secret-key-123");
    EXPECT_EQ(peer.ReadFrame().Message(), GameMessage::Ready);
    EXPECT_EQ(GameMessages::ChatSent::Decode(peer.ReadFrame().payload).text, "go");
    // The logged size is that of the payload; the six header bytes are not counted.
    EXPECT_TRUE(log.Contains("Sending 328 byte(s) of game message 'Login'"));
    EXPECT_FALSE(log.Contains("secret-key-123"));
}

TEST_F(Connected, APeerThatClosesIsReportedLostExactlyOnce) {
    peer.Write(GameFraming::TcpFrame(GameMessage::Notice, GameMessages::Text{"bye"}.Encode()));
    peer.Close();
    ASSERT_TRUE(PumpUntil(client, [this] { return received.lost > 0; }));
    // The frame that came before the close was handled first.
    ASSERT_EQ(received.frames.size(), 1u);
    // More updates after the report must not repeat it, since the listener would otherwise handle
    // the same loss twice.
    for (int i = 0; i < 20; ++i) {
        client.UpdateReadByFrame();
    }
    EXPECT_EQ(received.lost, 1);
    EXPECT_FALSE(client.Connected());
}

// The client lets go first, then the peer closes as well. Neither end of the link may be reported
// as a loss, and the pauses give a late report time to show up.
TEST_F(Connected, DisconnectByChoiceIsNeverReportedLost) {
    client.Disconnect();
    peer.Close();
    for (int i = 0; i < 20; ++i) {
        client.UpdateReadByFrame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(received.lost, 0);
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(client.DisconnectedByChoice());
}

TEST_F(Connected, HostileLengthsCloseTheLinkAndQueueNothing) {
    // Both lengths are negative when read as a signed number. The peer keeps its side open, so the
    // loss that follows comes from the client giving up a stream it can no longer cut into frames.
    for (std::uint32_t length : {0x80000000u, 0xFFFFFFFFu}) {
        Engine::LogCapture log;
        peer.Write(
            ByteTools::Combine({ByteTools::IntTo2Bytes(4),
                                ByteTools::IntTo4Bytes(static_cast<int>(length)), Bytes(64, 'x')}));
        ASSERT_TRUE(PumpUntil(client, [this] { return received.lost > 0; })) << length;
        EXPECT_TRUE(received.frames.empty());
        EXPECT_TRUE(log.Contains("cannot be framed")) << length;
        // A fresh connect for the next case.
        received.lost = 0;
        peer.Close();
        // The outcome still holds the answer to the earlier connect; without the reset the wait
        // below would end at once.
        outcome.reset();
        client.Connect("127.0.0.1", peer.Port(), [this](bool ok) { outcome = ok; });
        peer.Accept();
        ASSERT_TRUE(PumpUntil(client, [this] { return outcome.has_value(); }));
    }
}

TEST_F(Connected, UdpTakesOnlyTheServersStreamTypesFromTheServersAddress) {
    peer.OpenUdp();
    Engine::LogCapture log;
    // The ticket must be set before the first datagram, because the client does not send one
    // without it.
    client.SetUDPTicket("Tk3x9Q");
    client.SendUDPGameMessage(GameMessage::Reading,
                              GameMessages::ReadingSent{250, 90, 140, 0}.Encode());
    Bytes datagram;
    // The client's UDP port is not known beforehand, so the peer has to receive something before
    // it can send anything back.
    const udp::endpoint clientAddress = peer.ReceiveDatagram(datagram);
    const auto parts = GameFraming::ReadClientDatagram(datagram);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->ticket, "Tk3x9Q");
    EXPECT_EQ(GameMessages::ReadingSent::Decode(parts->frame.payload).power, 250);
    // The ticket tells the server whose datagram it is, so it is kept out of the log like the
    // login key.
    EXPECT_FALSE(log.Contains("Tk3x9Q"));

    // A stranger's datagram, a TCP-only type, an empty datagram: none reaches the inbox.
    udp::socket stranger(peer.io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const Bytes state =
        GameFraming::ServerDatagram(GameMessage::RiderState, GameMessages::RiderState{9}.Encode());
    // The content is a proper rider state; just the sender's address is wrong. Its id of 9 would
    // show if it got through.
    stranger.send_to(asio::buffer(state), clientAddress);
    peer.udpSocket.send_to(asio::buffer(GameFraming::ServerDatagram(
                               GameMessage::Sortie, GameMessages::Sortie{"Game", ""}.Encode())),
                           clientAddress);
    peer.udpSocket.send_to(asio::buffer(Bytes{}), clientAddress);
    Bytes good =
        GameFraming::ServerDatagram(GameMessage::RiderState, GameMessages::RiderState{5}.Encode());
    // Sent last, so waiting for it gives the three before it their chance to arrive.
    peer.udpSocket.send_to(asio::buffer(good), clientAddress);
    ASSERT_TRUE(PumpUntil(client, [this] { return !received.datagrams.empty(); }));
    for (int i = 0; i < 20; ++i) {
        client.UpdateReadByFrame();
        std::this_thread::sleep_for(1ms);
    }
    // One datagram with id 5 means the stranger's 9 and the other two were dropped, and dropping
    // them did not count as a lost link.
    ASSERT_EQ(received.datagrams.size(), 1u);
    EXPECT_EQ(GameMessages::RiderState::Decode(received.datagrams[0].payload).playerId, 5);
    EXPECT_EQ(received.lost, 0);
}

TEST_F(Connected, APortUnreachableAnswerIsNoLostLink) {
    // No UDP socket on the server's port: every datagram comes back as ICMP port unreachable.
    client.SetUDPTicket("Tk3x9Q");
    // The pauses let the system's answer to one datagram come back before the next send or update,
    // where it would surface as a socket error.
    for (int i = 0; i < 5; ++i) {
        client.SendUDPGameMessage(GameMessage::Reading,
                                  GameMessages::ReadingSent{1, 2, 3, 0}.Encode());
        client.UpdateReadByFrame();
        std::this_thread::sleep_for(10ms);
    }
    // A frame over TCP shows that the link still works after the UDP errors, which the connected
    // flag alone would not prove.
    peer.Write(GameFraming::TcpFrame(GameMessage::PlayersTotal, GameMessages::Id{2}.Encode()));
    ASSERT_TRUE(PumpUntil(client, [this] { return !received.frames.empty(); }));
    EXPECT_EQ(received.lost, 0);
    EXPECT_TRUE(client.Connected());
}

// The first frame makes the handler connect to a second peer while the old link is open and may
// have another frame waiting. From then on neither the old link's frames nor its end may reach the
// listener.
TEST_F(Connected, AHandlerMayReconnectAndTheOldLinkNeverReportsLost) {
    RawPeer second;
    std::optional<bool> secondOutcome;
    received.onFrame = [&](GameServerClient& connection, const GameFrame&) {
        // Sending and connecting from inside a handler: no lock is held here.
        connection.SendGameMessage(GameMessage::Ping, {});
        connection.Connect("127.0.0.1", second.Port(), [&](bool ok) { secondOutcome = ok; });
    };
    peer.Write(GameFraming::TcpFrame(GameMessage::Notice, GameMessages::Text{"move"}.Encode()));
    // This frame may already be queued behind the first when the handler reconnects, or may arrive
    // later; it must be dropped in both cases.
    peer.Write(
        GameFraming::TcpFrame(GameMessage::Notice, GameMessages::Text{"left over"}.Encode()));
    ASSERT_TRUE(PumpUntil(client, [&] { return !received.frames.empty(); }));
    // Cleared so that a later frame, such as the one from the second peer, does not start yet
    // another connect.
    received.onFrame = nullptr;
    second.Accept();
    peer.Close();  // the old link ends after the new one began
    ASSERT_TRUE(PumpUntil(client, [&] { return secondOutcome.has_value(); }));
    EXPECT_TRUE(*secondOutcome);
    // Time for the old link's close to be noticed; a stale report of it would raise the count
    // checked below.
    for (int i = 0; i < 30; ++i) {
        client.UpdateReadByFrame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(received.lost, 0);
    // What the old link still had queued is not handed over as the new link's.
    EXPECT_EQ(received.frames.size(), 1u);
    second.Write(GameFraming::TcpFrame(GameMessage::PlayersTotal, GameMessages::Id{1}.Encode()));
    ASSERT_TRUE(PumpUntil(client, [&] { return received.frames.size() == 2; }));
    // The fixture's connect was the first generation, the one made in the handler the second.
    EXPECT_EQ(client.Generation(), 2u);
}

TEST(GameServerClient, ARefusedConnectCallsBackFalseAndSendsNothingBefore) {
    Received received;
    GameServerClient client(received);
    Engine::LogCapture log;
    client.SendGameMessage(GameMessage::Ready, {});  // never connected: nothing happens
    client.SendUDPGameMessage(GameMessage::Reading, GameMessages::ReadingSent{}.Encode());
    // A UDP send without a ticket leaves a line in the log, whereas the TCP send before it has no
    // visible effect.
    EXPECT_TRUE(log.Contains("Can not send a UDP game message without a ticket."));
    int port = 0;
    {
        // Borrows a free port and gives it back when the block ends, so nothing is listening there
        // and the system refuses the connect.
        RawPeer closed;
        port = closed.Port();
    }
    std::optional<bool> outcome;
    client.Connect("127.0.0.1", port, [&](bool ok) { outcome = ok; });
    ASSERT_TRUE(PumpUntil(client, [&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_TRUE(log.Contains("Connection failed: "));
    // A connect that never succeeded is answered through its callback alone, so a caller does not
    // hear of the same failure twice.
    EXPECT_EQ(received.lost, 0);
}

}  // namespace
