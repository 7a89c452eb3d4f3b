/*
 * Fixes the byte layouts of the game's messages and the framing that carries them over TCP and
 * UDP. A table encodes one sample per layout, checks its size and decodes and encodes it again;
 * further tests look at single bytes where a field has a special rule. The framing tests then cut
 * a stream of frames into pieces and expect the splitter to give back the same frames, or to stop
 * for good at a length it cannot accept. Data passes from message to payload, from payload to
 * frame and back again, with no network involved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "Scripts/Online/GameFrame.h"
#include "Scripts/Online/GameMessages.h"

namespace {

namespace M = GameMessages;

// Each message's encoding has the size of its layout and reads back to the same fields.
struct LayoutCase {
    // The functions hide the message's type, so messages of different types can stand in one
    // table.
    const char* name;
    std::function<Bytes()> encode;
    std::size_t size;
    // Whether the layout ends in a fixed field (not a text to the payload's end), so a payload
    // one byte short must be refused.
    bool fixedEnd;
    // Decodes the encoding, encodes the result again: a round trip must be byte-exact.
    std::function<Bytes(const Bytes&)> roundTrip;
};

// The message type is deduced from the sample and kept in the two lambdas. The first holds its own
// copy of the sample; the second needs just the type, because it decodes whatever bytes it is
// given.
template <typename T>
LayoutCase Layout(const char* name, T message, std::size_t size, bool fixedEnd = true) {
    return LayoutCase{name, [message] { return message.Encode(); }, size, fixedEnd,
                      [](const Bytes& bytes) { return T::Decode(bytes).Encode(); }};
}

// GoogleTest finds this by argument lookup and uses it to print a parameter, so a failing case
// shows its name instead of the raw bytes of the struct. It has to stay in the namespace of
// LayoutCase to be found.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, HaveTheirSizeAndRoundTrip) {
    const Bytes encoded = GetParam().encode();
    EXPECT_EQ(encoded.size(), GetParam().size);
    // Comparing bytes instead of fields means no message type needs an equality operator. A field
    // that decodes to a wrong value shows up when it is encoded again.
    EXPECT_EQ(GetParam().roundTrip(encoded), encoded);
    // One byte short of its layout is refused, never read past.
    if (GetParam().fixedEnd) {
        const Bytes cut(encoded.begin(), encoded.end() - 1);
        EXPECT_THROW(GetParam().roundTrip(cut), PayloadTooShort);
    }
}

// The sizes count payload bytes without a frame header. Json, for example, is a four-byte length
// and seven bytes of text, 11 in all. Rows marked false end in text that runs to the payload's end
// or, for the reading, in a speed that may be absent, so a shorter payload need not be an error
// there. A message whose closing text has its own length, such as Sortie, does count as fixed.
// JoinServer has two sizes: 4 bytes without the optional value and 10 with it.
INSTANTIATE_TEST_SUITE_P(
    Table, Layouts,
    ::testing::Values(
        Layout("Login", M::Login{1.23, "ana", "key", "device"}, 328),
        Layout("JoinRoom", M::JoinRoom{"RidersParadise", "Race", 36000, 2}, 145),
        Layout("RiderState",
               M::RiderState{7, 0.05f, 9.5f, 0.25f, 0.01f, 1200, -1.5f, 1, 65535, false}, 32),
        Layout("PlayerSplineUpdate", M::PlayerSplineUpdate{7, "abc", 0.5f, true}, 137),
        Layout("Transform", M::Transform{"Gate", 1, 2, 3}, 140),
        Layout("SessionResult", M::SessionResult{1, 7, "Ana", "Lind", "SE", 3725}, 267),
        Layout("QuitStats", M::QuitStats{"Hill", 1, 2, 3, 4, 5, 6, 7, 8}, 160),
        Layout("JoinSpline", M::JoinSpline{"abc", 0.75f, true}, 134),
        Layout("WeatherConditions", M::WeatherConditions{1, 43200, 5, 270}, 11),
        Layout("EnterEventAnswer", M::EnterEventAnswer{5, true, false}, 8),
        Layout("ReadingRelayed", M::ReadingRelayed{7, 250, 90, 140}, 10),
        Layout("ReadingWithSpeed", M::ReadingSent{250, 90, 140, 2.5f}, 10, false),
        Layout("UdpTicket", M::UdpTicket{"Ab3dE6"}, 6),
        Layout("ItemId", M::ItemId{"helmet_red"}, 128),
        Layout("JoinServerEvent", M::JoinServer{5, std::nullopt, 0}, 4),
        Layout("JoinServerFreeRide", M::JoinServer{0, 1, 42}, 10), Layout("Id", M::Id{-3}, 4),
        Layout("PurchaseAnswer", M::PurchaseAnswer{true}, 1),
        Layout("SplineMatchAnswer", M::SplineMatchAnswer{true}, 2),
        Layout("JoinEventAnswer", M::JoinEventAnswer{0, true, "{}"}, 11),
        Layout("Json", M::Json{"{\"a\":1}"}, 11),
        Layout("FreeRideMeta", M::FreeRideMeta{"h", 4, "m", 3, 1, "[]"}, 270, false),
        Layout("Sortie", M::Sortie{"Game", "Bye"}, 17),
        Layout("ChatReceived", M::ChatReceived{3, true, "hi"}, 7, false),
        Layout("ChatSent", M::ChatSent{0, "hi"}, 6, false)),
    [](const auto& info) { return std::string(info.param.name); });

// The payload's size tells the receiver whether a speed is there: 6 bytes without one, 10 with
// one. The last four bytes are the big-endian float, 2.5 being 0x40200000. A reading without a
// speed decodes to 0.
TEST(GameMessages, ReadingCarriesASpeedOnlyAboveZero) {
    EXPECT_EQ((M::ReadingSent{200, 80, 120, 0}.Encode().size()), 6u);
    const Bytes withSpeed = M::ReadingSent{200, 80, 120, 2.5f}.Encode();
    EXPECT_EQ(Bytes(withSpeed.end() - 4, withSpeed.end()), (Bytes{0x40, 0x20, 0x00, 0x00}));
    EXPECT_EQ((M::ReadingSent::Decode(M::ReadingSent{200, 80, 120, 0}.Encode()).speed), 0.0f);
}

TEST(GameMessages, FieldsAsTheServerRelyOnThem) {
    const Bytes along = M::JoinSpline{"c", 0.5f, true}.Encode();
    // The direction sets the first of the two closing bytes and leaves the second 0. The spline
    // match answer below carries its 1 in the second byte, so the two flags cannot share one
    // decoder.
    EXPECT_EQ(Bytes(along.end() - 2, along.end()), (Bytes{0x01, 0x00}));
    const Bytes against = M::JoinSpline{"c", 0.5f, false}.Encode();
    EXPECT_EQ(Bytes(against.end() - 2, against.end()), (Bytes{0x00, 0x00}));
    // The JSON length counts bytes, not characters.
    const Bytes json = M::Json{"\"\xC3\xA9\""}.Encode();
    // Two quotes and one two-byte character make 4 bytes, though the text has three characters.
    EXPECT_EQ(ByteTools::BytesToInt(Bytes(json.begin(), json.begin() + 4)), 4);
    // Only a result of exactly 1 means the server knows the spline.
    EXPECT_TRUE(M::SplineMatchAnswer::Decode(Bytes{0x00, 0x01}).known);
    EXPECT_FALSE(M::SplineMatchAnswer::Decode(Bytes{0x00, 0x00}).known);
    // These two bytes are 256 when read as one big-endian number, so a test for non-zero would
    // wrongly take them for a yes.
    EXPECT_FALSE(M::SplineMatchAnswer::Decode(Bytes{0x01, 0x00}).known);
    // A place of 0xFFFF is 65535, never -1.
    Bytes state = M::RiderState{}.Encode();
    // The place sits in bytes 29 and 30 of the 32, just before the closing flag. This test has to
    // follow if a field before it changes its width.
    state[29] = 0xFF;
    state[30] = 0xFF;
    EXPECT_EQ(M::RiderState::Decode(state).place, 65535);
    const M::SessionResult row{1, 2, "a", "b", "NL", 3725};
    EXPECT_EQ(M::SessionResult::Decode(row.Encode()).value, 3725);
}

TEST(GameMessages, SortieAndFreeRideTakeTheirLengthsFromThePayload) {
    const Bytes silent = M::Sortie{"Login", ""}.Encode();
    // With an empty message just the fixed part is left, 14 bytes whatever the first text is; the
    // table's row with Bye is three longer.
    EXPECT_EQ(silent.size(), 14u);
    EXPECT_EQ(M::Sortie::Decode(silent).message, "");
    // A message length past the payload's end is refused.
    Bytes lying = silent;
    // Byte 13 is the low byte of the message length, so the payload now claims 40 bytes of text
    // where none follow.
    lying[13] = 40;
    EXPECT_THROW(M::Sortie::Decode(lying), PayloadTooShort);
    const M::FreeRideMeta ride = M::FreeRideMeta::Decode(
        M::FreeRideMeta{"127.0.0.1", 4100, "map", 2, 0, R"([{"id":1}])"}.Encode());
    EXPECT_EQ(ride.port, 4100);
    EXPECT_EQ(ride.populationJson, R"([{"id":1}])");
}

// The padded flag changes how the checksum is written on the wire, and Decode takes both forms
// without being told which one it has. The last check gives a length of -1 with nothing behind it,
// which must be refused.
TEST(GameMessages, SplineDataChecksumReadsTheSamePaddedOrNot) {
    const M::SplineData sent{{0x1f, 0x8b, 0x08}, "0123456789abcdef0123456789abcdef", false};
    const M::SplineData fromClient = M::SplineData::Decode(sent.Encode());
    M::SplineData padded = sent;
    padded.padded = true;
    const M::SplineData fromServer = M::SplineData::Decode(padded.Encode());
    EXPECT_EQ(fromClient.checksum, sent.checksum);
    EXPECT_EQ(fromServer.checksum, sent.checksum);
    EXPECT_EQ(fromServer.gzip, sent.gzip);
    EXPECT_THROW(M::SplineData::Decode(ByteTools::IntTo4Bytes(-1)), PayloadTooShort);
}

// Frames cut into pieces of every size come out whole, once each, in order.
TEST(FrameSplitter, FramesSplitOverAnyChunkingComeOutWholeInOrder) {
    Bytes stream;
    std::vector<GameFrame> sent;
    // The payload sizes run from 0 (the first frame) to 296 (the ninth), and each payload is
    // filled with its own index, so mixed-up or shifted bytes are noticed.
    for (int i = 0; i < 20; ++i) {
        GameFrame frame{
            static_cast<std::uint16_t>(i % 49 + 1),
            Bytes(static_cast<std::size_t>(i * 37 % 300), static_cast<std::uint8_t>(i))};
        const Bytes wire = GameFraming::TcpFrame(frame.Message(), frame.payload);
        stream.insert(stream.end(), wire.begin(), wire.end());
        sent.push_back(frame);
    }
    // A fixed seed gives the same random cuts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The small sizes lie around the six-byte header: 5 cuts it short, 6 takes exactly the header,
    // 7 adds one payload byte. The stream's own size delivers everything at once, and 0 stands for
    // random pieces of 1 to 50 bytes.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{6},
                              std::size_t{7}, std::size_t{1024}, stream.size(), std::size_t{0}}) {
        FrameSplitter splitter;
        std::vector<GameFrame> received;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t size =
                chunk == 0 ? 1 + random() % 50 : std::min(chunk, stream.size() - at);
            const std::size_t take = std::min(size, stream.size() - at);
            splitter.Append(std::span(stream).subspan(at, take));
            at += take;
            // One piece may complete several frames, so the splitter is emptied before the next
            // piece is added.
            while (auto frame = splitter.Next()) {
                received.push_back(*frame);
            }
        }
        ASSERT_EQ(received.size(), sent.size()) << chunk;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(received[i].type, sent[i].type);
            EXPECT_EQ(received[i].payload, sent[i].payload);
        }
        EXPECT_EQ(splitter.Buffered(), 0u);
        EXPECT_FALSE(splitter.Failed());
    }
}

// With a length of 0 the frame ends with its header. The splitter must hand it out at once instead
// of waiting for payload bytes that never come.
TEST(FrameSplitter, AnEmptyPayloadIsAWholeFrame) {
    FrameSplitter splitter;
    splitter.Append(GameFraming::TcpFrame(GameMessage::Quit, {}));
    const auto frame = splitter.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Message(), GameMessage::Quit);
    EXPECT_TRUE(frame->payload.empty());
}

TEST(FrameSplitter, HostileLengthsStopTheStreamWithoutAllocating) {
    struct Case {
        const char* name;
        std::uint32_t length;
        bool fails;
    };
    for (const Case c :
         {Case{"TwoToThe31", 0x80000000u, true}, Case{"MinusOne", 0xFFFFFFFFu, true},
          Case{"AboveTheCap", 16u * 1024u * 1024u + 1u, true}, Case{"Short", 100, false}}) {
        FrameSplitter splitter;
        // The cast keeps the bit pattern, so the large lengths go out as the four bytes written in
        // the table. Ten bytes follow the header, fewer than any of the lengths asks for.
        Bytes header = ByteTools::Combine({ByteTools::IntTo2Bytes(4),
                                           ByteTools::IntTo4Bytes(static_cast<int>(c.length)),
                                           Bytes(10, 'x')});
        splitter.Append(header);
        EXPECT_FALSE(splitter.Next()) << c.name;
        EXPECT_EQ(splitter.Failed(), c.fails) << c.name;
        if (c.fails) {
            // Nothing after the bad header is framed, even a good frame.
            splitter.Append(GameFraming::TcpFrame(GameMessage::Ping, {}));
            EXPECT_FALSE(splitter.Next()) << c.name;
            EXPECT_EQ(splitter.Buffered(), 0u) << c.name;
        } else {
            // A short frame waits for the rest of its payload.
            EXPECT_EQ(splitter.Buffered(), 16u);
        }
    }
}

TEST(GameFraming, DatagramsCarryTicketAndType) {
    const Bytes fromClient = GameFraming::ClientDatagram("Ab3dE6", GameMessage::Reading,
                                                         M::ReadingSent{1, 2, 3, 0}.Encode());
    // Six bytes of ticket, two of type and six of reading. UDP needs no length field, because the
    // datagram's own size ends the payload.
    EXPECT_EQ(fromClient.size(), 14u);
    const auto parts = GameFraming::ReadClientDatagram(fromClient);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->ticket, "Ab3dE6");
    EXPECT_EQ(parts->frame.Message(), GameMessage::Reading);
    // Ticket and type need 8 bytes, so 7 are refused; a datagram from the server has no ticket and
    // needs at least the 2 bytes of its type.
    EXPECT_FALSE(GameFraming::ReadClientDatagram(Bytes(7, 0)));
    EXPECT_FALSE(GameFraming::ReadServerDatagram(Bytes(1, 0)));
    EXPECT_TRUE(TravelsByUdp(static_cast<std::uint16_t>(GameMessage::RiderState)));
    EXPECT_FALSE(TravelsByUdp(static_cast<std::uint16_t>(GameMessage::Sortie)));
    EXPECT_EQ(GameMessageLabel(25), "RiderState");
    // A number without a name still gets a readable label that includes it.
    EXPECT_EQ(GameMessageLabel(32), "unknown (32)");
}

}  // namespace
