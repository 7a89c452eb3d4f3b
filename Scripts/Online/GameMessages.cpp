/*
 * Turns message structs into payload bytes and back. The Encode methods join numbers and text
 * fields in layout order; the Decode methods, Text's aside, walk a PayloadReader over the payload,
 * so the order of the reads is itself the layout and must match the order of the writes. Text of
 * open length stands last or behind a length. The message type is not part of these bytes, so the
 * caller has to pick the struct that fits the frame's type and direction. A flag on the wire reads
 * as true only when it is exactly 1.
 */
#include "Scripts/Online/GameMessages.h"

#include "Scripts/Online/PayloadReader.h"

namespace GameMessages {

namespace {

using BT = ByteTools;

// The length counts the bytes of the text, not its characters, and leaves out its own 4 bytes: a
// 10-byte text makes a 14-byte field. PayloadReader's Json reads it back.
Bytes JsonField(const std::string& text) {
    return BT::Combine({BT::IntTo4Bytes(static_cast<int>(text.size())), BT::StringToBytes(text)});
}

// A direction flag of one byte; 1 means along the spline.
bool Forward(PayloadReader& reader) {
    return reader.UInt8() == 1;
}

}  // namespace

// Fixed-width fields keep the size constant whatever the names hold: 8 + 128 + 64 + 128 = 328
// bytes.
Bytes Login::Encode() const {
    return BT::Combine({BT::DoubleTo8Bytes(version), BT::StringToBytes(username, NameField),
                        BT::StringToBytes(authKey, AuthKeyField),
                        BT::StringToBytes(deviceId, NameField)});
}

Login Login::Decode(Span payload) {
    PayloadReader reader(payload);
    Login m;
    m.version = reader.Float64();
    m.username = reader.Text(NameField);
    m.authKey = reader.Text(AuthKeyField);
    m.deviceId = reader.Text(NameField);
    return m;
}

Bytes Json::Encode() const {
    return JsonField(text);
}

Json Json::Decode(Span payload) {
    PayloadReader reader(payload);
    return Json{reader.Json()};
}

// The whole payload is the text, with no length or field width to check, so no reader is needed.
Text Text::Decode(Span payload) {
    return Text{BT::BytesToString(payload)};
}

Id Id::Decode(Span payload) {
    PayloadReader reader(payload);
    return Id{reader.Int32()};
}

ItemId ItemId::Decode(Span payload) {
    PayloadReader reader(payload);
    return ItemId{reader.Text(NameField)};
}

// Both flags take 2 bytes here, unlike the 1-byte flag of JoinEventAnswer: 4 + 2 + 2 = 8. Decode
// has to read them as UInt16.
Bytes EnterEventAnswer::Encode() const {
    return BT::Combine({BT::IntTo4Bytes(eventId), BT::IntTo2Bytes(done ? 1 : 0),
                        BT::IntTo2Bytes(entered ? 1 : 0)});
}

EnterEventAnswer EnterEventAnswer::Decode(Span payload) {
    PayloadReader reader(payload);
    EnterEventAnswer m;
    m.eventId = reader.Int32();
    m.done = reader.UInt16() == 1;
    m.entered = reader.UInt16() == 1;
    return m;
}

PurchaseAnswer PurchaseAnswer::Decode(Span payload) {
    PayloadReader reader(payload);
    return PurchaseAnswer{reader.UInt8() == 1};
}

// The JSON starts at byte 9, after the id-sized number (4), the flag (1) and its own length (4).
Bytes JoinEventAnswer::Encode() const {
    return BT::Combine(
        {BT::IntTo4Bytes(unused), BT::SelectByte(joined ? 1 : 0), JsonField(eventJson)});
}

JoinEventAnswer JoinEventAnswer::Decode(Span payload) {
    PayloadReader reader(payload);
    JoinEventAnswer m;
    m.unused = reader.Int32();
    m.joined = reader.UInt8() == 1;
    m.eventJson = reader.Json();
    return m;
}

// Whether a discipline is set chooses the form, not eventId. Without one, eventId must not be 0,
// because Decode takes a leading 0 for the longer free-ride form.
Bytes JoinServer::Encode() const {
    if (!discipline) {
        return BT::IntTo4Bytes(eventId);
    }
    // The leading 0 is written whatever eventId holds: 4 + 2 + 4 = 10 bytes.
    return BT::Combine(
        {BT::IntTo4Bytes(0), BT::IntTo2Bytes(*discipline), BT::IntTo4Bytes(rideWith)});
}

JoinServer JoinServer::Decode(Span payload) {
    PayloadReader reader(payload);
    JoinServer m;
    m.eventId = reader.Int32();
    // For an event, discipline stays empty and rideWith 0, so encoding the result again gives the
    // 4-byte form.
    if (m.eventId == 0) {
        m.discipline = reader.UInt16();
        m.rideWith = reader.Int32();
    }
    return m;
}

// The fixed part is 128 + 4 + 128 + 4 + 4 = 268 bytes. The JSON has no length of its own and must
// therefore stay last; a field added after it would be read as part of it.
Bytes FreeRideMeta::Encode() const {
    return BT::Combine({BT::StringToBytes(host, NameField), BT::IntTo4Bytes(port),
                        BT::StringToBytes(mapId, NameField), BT::IntTo4Bytes(riders),
                        BT::IntTo4Bytes(friends), BT::StringToBytes(populationJson)});
}

FreeRideMeta FreeRideMeta::Decode(Span payload) {
    PayloadReader reader(payload);
    FreeRideMeta m;
    m.host = reader.Text(NameField);
    m.port = reader.Int32();
    m.mapId = reader.Text(NameField);
    m.riders = reader.Int32();
    m.friends = reader.Int32();
    m.populationJson = reader.RestText();
    return m;
}

// 128 + 12 + 4 + 1 = 145 bytes. The weather is cut to its low 8 bits, so it has to lie within 0 to
// 255 to come back unchanged.
Bytes JoinRoom::Encode() const {
    return BT::Combine(
        {BT::StringToBytes(mapId, NameField), BT::StringToBytes(sessionType, SessionTypeField),
         BT::IntTo4Bytes(timeOfDay), BT::SelectByte(static_cast<std::uint8_t>(weather))});
}

JoinRoom JoinRoom::Decode(Span payload) {
    PayloadReader reader(payload);
    JoinRoom m;
    m.mapId = reader.Text(NameField);
    m.sessionType = reader.Text(SessionTypeField);
    m.timeOfDay = reader.Int32();
    m.weather = reader.UInt8();
    return m;
}

// Only the gzip carries a length; the checksum runs to the end. With 1000 bytes of gzip the padded
// form has 4 + 1000 + 128 = 1132 bytes.
Bytes SplineData::Encode() const {
    return BT::Combine(
        {BT::IntTo4Bytes(static_cast<int>(gzip.size())), gzip,
         padded ? BT::StringToBytes(checksum, NameField) : BT::StringToBytes(checksum)});
}

SplineData SplineData::Decode(Span payload) {
    PayloadReader reader(payload);
    SplineData m;
    const auto body = reader.LengthPrefixed();
    // The bytes are copied, so the message keeps its own gzip once the payload is gone.
    m.gzip.assign(body.begin(), body.end());
    // Must be measured after the gzip and before RestText uses up the remainder. Exactly 128 bytes
    // left means the padded form, which lets Encode choose the same form again.
    m.padded = reader.Remaining() == static_cast<std::size_t>(NameField);
    m.checksum = reader.RestText();
    return m;
}

SplineMatchAnswer SplineMatchAnswer::Decode(Span payload) {
    PayloadReader reader(payload);
    return SplineMatchAnswer{reader.UInt16() == 1};
}

Bytes Sortie::Encode() const {
    // The length field holds at most 65535 bytes of the message.
    const std::string_view shown = std::string_view(message).substr(0, 0xFFFF);
    // The length is that of the cut text, so it matches the bytes that follow: of a 70000-byte
    // message, 65535 are sent.
    return BT::Combine({BT::StringToBytes(target, SortieTargetField),
                        BT::IntTo2Bytes(static_cast<int>(shown.size())), BT::StringToBytes(shown)});
}

Sortie Sortie::Decode(Span payload) {
    PayloadReader reader(payload);
    Sortie m;
    m.target = reader.Text(SortieTargetField);
    // The length has to be read before the message, as it says how many bytes to take; bytes
    // beyond it are ignored.
    const int length = reader.UInt16();
    m.message = reader.Text(static_cast<std::size_t>(length));
    return m;
}

UdpTicket UdpTicket::Decode(Span payload) {
    PayloadReader reader(payload);
    // The same 6 bytes that Encode writes and that GameFraming::TicketSize sets aside at the head
    // of a client's datagram.
    return UdpTicket{reader.Text(6)};
}

Bytes ReadingSent::Encode() const {
    Bytes out =
        BT::Combine({BT::IntTo2Bytes(power), BT::IntTo2Bytes(cadence), BT::IntTo2Bytes(heartRate)});
    // A speed of 0 or below is left out rather than written, so the payload's size alone tells
    // whether there is one: 6 bytes without, 10 with.
    if (speed > 0) {
        const Bytes s = BT::FloatTo4Bytes(speed);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

ReadingSent ReadingSent::Decode(Span payload) {
    PayloadReader reader(payload);
    ReadingSent m;
    m.power = reader.UInt16();
    m.cadence = reader.UInt16();
    m.heartRate = reader.UInt16();
    // Fewer than 4 bytes left cannot hold a speed, so it stays 0 instead of the payload being
    // refused; an 8-byte payload still gives its three readings.
    if (reader.Remaining() >= 4) {
        m.speed = reader.Float32();
    }
    return m;
}

// The player's id comes first, then the three readings: 4 + 3 * 2 = 10 bytes. No speed is relayed.
Bytes ReadingRelayed::Encode() const {
    return BT::Combine({BT::IntTo4Bytes(playerId), BT::IntTo2Bytes(power), BT::IntTo2Bytes(cadence),
                        BT::IntTo2Bytes(heartRate)});
}

ReadingRelayed ReadingRelayed::Decode(Span payload) {
    PayloadReader reader(payload);
    ReadingRelayed m;
    m.playerId = reader.Int32();
    m.power = reader.UInt16();
    m.cadence = reader.UInt16();
    m.heartRate = reader.UInt16();
    return m;
}

// The id, six floats, pedal mode, place and direction make 4 + 24 + 1 + 2 + 1 = 32 bytes. The
// pedal mode keeps only its low 8 bits.
Bytes RiderState::Encode() const {
    return BT::Combine(
        {BT::IntTo4Bytes(playerId), BT::FloatTo4Bytes(ping), BT::FloatTo4Bytes(speed),
         BT::FloatTo4Bytes(position), BT::FloatTo4Bytes(gradient), BT::FloatTo4Bytes(distance),
         BT::FloatTo4Bytes(roadOffset), BT::SelectByte(static_cast<std::uint8_t>(pedalMode)),
         BT::IntTo2Bytes(place), BT::SelectByte(forward ? 1 : 0)});
}

RiderState RiderState::Decode(Span payload) {
    PayloadReader reader(payload);
    RiderState m;
    m.playerId = reader.Int32();
    m.ping = reader.Float32();
    m.speed = reader.Float32();
    m.position = reader.Float32();
    m.gradient = reader.Float32();
    m.distance = reader.Float32();
    m.roadOffset = reader.Float32();
    m.pedalMode = reader.UInt8();
    m.place = reader.UInt16();
    m.forward = Forward(reader);
    return m;
}

// 4 + 128 + 4 + 1 = 137 bytes; the direction is a single byte, which Forward reads back.
Bytes PlayerSplineUpdate::Encode() const {
    return BT::Combine({BT::IntTo4Bytes(playerId), BT::StringToBytes(checksum, NameField),
                        BT::FloatTo4Bytes(position), BT::SelectByte(forward ? 1 : 0)});
}

PlayerSplineUpdate PlayerSplineUpdate::Decode(Span payload) {
    PayloadReader reader(payload);
    PlayerSplineUpdate m;
    m.playerId = reader.Int32();
    m.checksum = reader.Text(NameField);
    m.position = reader.Float32();
    m.forward = Forward(reader);
    return m;
}

Bytes Transform::Encode() const {
    return BT::Combine({BT::StringToBytes(objectName, NameField), BT::FloatTo4Bytes(x),
                        BT::FloatTo4Bytes(y), BT::FloatTo4Bytes(z)});
}

Transform Transform::Decode(Span payload) {
    PayloadReader reader(payload);
    Transform m;
    m.objectName = reader.Text(NameField);
    m.x = reader.Float32();
    m.y = reader.Float32();
    m.z = reader.Float32();
    return m;
}

// 1 + 4 + 128 + 128 + 2 + 4 = 267 bytes. The country's field is only 2 bytes wide.
Bytes SessionResult::Encode() const {
    return BT::Combine({BT::SelectByte(static_cast<std::uint8_t>(classification)),
                        BT::IntTo4Bytes(playerId), BT::StringToBytes(firstName, NameField),
                        BT::StringToBytes(lastName, NameField),
                        BT::StringToBytes(country, CountryField), BT::IntTo4Bytes(value)});
}

SessionResult SessionResult::Decode(Span payload) {
    PayloadReader reader(payload);
    SessionResult m;
    m.classification = reader.UInt8();
    m.playerId = reader.Int32();
    m.firstName = reader.Text(NameField);
    m.lastName = reader.Text(NameField);
    m.country = reader.Text(CountryField);
    m.value = reader.Int32();
    return m;
}

// The text follows the 4-byte recipient without a length, so it must stay last.
Bytes ChatSent::Encode() const {
    return BT::Combine({BT::IntTo4Bytes(recipient), BT::StringToBytes(text)});
}

ChatSent ChatSent::Decode(Span payload) {
    PayloadReader reader(payload);
    ChatSent m;
    m.recipient = reader.Int32();
    m.text = reader.RestText();
    return m;
}

// Differs from ChatSent by the flag between id and text, so the text starts at byte 5, not 4.
// Reading one struct's payload with the other would shift the text by a byte.
Bytes ChatReceived::Encode() const {
    return BT::Combine(
        {BT::IntTo4Bytes(sender), BT::SelectByte(direct ? 1 : 0), BT::StringToBytes(text)});
}

ChatReceived ChatReceived::Decode(Span payload) {
    PayloadReader reader(payload);
    ChatReceived m;
    m.sender = reader.Int32();
    m.direct = reader.UInt8() == 1;
    m.text = reader.RestText();
    return m;
}

// The name and eight 4-byte numbers: 128 + 8 * 4 = 160 bytes. The numbers carry no tags, so
// swapping two of them would go unnoticed by Decode.
Bytes QuitStats::Encode() const {
    return BT::Combine({BT::StringToBytes(sessionName, NameField), BT::IntTo4Bytes(xpStart),
                        BT::IntTo4Bytes(xpEarnt), BT::IntTo4Bytes(xpTotal),
                        BT::IntTo4Bytes(kredosStart), BT::IntTo4Bytes(kredosEarnt),
                        BT::IntTo4Bytes(kredosTotal), BT::IntTo4Bytes(eventPosition),
                        BT::IntTo4Bytes(totalEventStarters)});
}

QuitStats QuitStats::Decode(Span payload) {
    PayloadReader reader(payload);
    QuitStats m;
    m.sessionName = reader.Text(NameField);
    m.xpStart = reader.Int32();
    m.xpEarnt = reader.Int32();
    m.xpTotal = reader.Int32();
    m.kredosStart = reader.Int32();
    m.kredosEarnt = reader.Int32();
    m.kredosTotal = reader.Int32();
    m.eventPosition = reader.Int32();
    m.totalEventStarters = reader.Int32();
    return m;
}

Bytes JoinSpline::Encode() const {
    return BT::Combine({BT::StringToBytes(checksum, NameField), BT::FloatTo4Bytes(position),
                        BT::IntTo1Byte(forward ? 1 : 0)});
}

JoinSpline JoinSpline::Decode(Span payload) {
    PayloadReader reader(payload);
    JoinSpline m;
    m.checksum = reader.Text(NameField);
    m.position = reader.Float32();
    m.forward = reader.UInt8() == 1;
    // This layout has one more byte behind the flag, 128 + 4 + 1 + 1 = 134. Its value is not used,
    // but taking it holds the payload to its full length.
    reader.Take(1);
    return m;
}

// 1 + 4 + 4 + 2 = 11 bytes; the wind's speed takes 4 bytes but its angle only 2, read back as an
// unsigned number from 0 to 65535.
Bytes WeatherConditions::Encode() const {
    return BT::Combine({BT::SelectByte(static_cast<std::uint8_t>(weather)),
                        BT::IntTo4Bytes(timeOfDay), BT::IntTo4Bytes(windSpeed),
                        BT::IntTo2Bytes(windAngle)});
}

WeatherConditions WeatherConditions::Decode(Span payload) {
    PayloadReader reader(payload);
    WeatherConditions m;
    m.weather = reader.UInt8();
    m.timeOfDay = reader.Int32();
    m.windSpeed = reader.Int32();
    m.windAngle = reader.UInt16();
    return m;
}

}  // namespace GameMessages
