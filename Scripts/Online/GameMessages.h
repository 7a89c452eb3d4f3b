#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Scripts/Online/ByteTools.h"

// The payloads of the game-server protocol, field by field. Each builds exactly its layout
// with Encode and reads it back with Decode, which raises PayloadTooShort for a payload
// shorter than its layout (a longer one is read as far as the layout goes). Messages whose
// payload is empty or not read have no type here. Where the two directions of one message
// type differ, the type has one struct per direction.
namespace GameMessages {

using Span = std::span<const std::uint8_t>;

constexpr int NameField = 128;  // user names, device ids, map ids, item ids, checksums
constexpr int AuthKeyField = 64;
constexpr int SessionTypeField = 12;
constexpr int SortieTargetField = 12;
constexpr int CountryField = 2;

struct Login {  // client to L and G, 328 bytes
    double version = 0;
    std::string username;
    std::string authKey;
    std::string deviceId;
    Bytes Encode() const;
    static Login Decode(Span payload);
};

// Every payload that is one JSON text behind its 4-byte length: PlayerData, SavePlayer,
// Events, EventEntries, AddPlayer, Friends.
struct Json {
    std::string text;
    Bytes Encode() const;
    static Json Decode(Span payload);
};

// Every payload that is one text to its end: Notice, News, ThumbsUp (from the server),
// SplineMatch and RequestSpline (from the client).
struct Text {
    std::string text;
    Bytes Encode() const { return ByteTools::StringToBytes(text); }
    static Text Decode(Span payload);
};

// Every payload that is one int32: EnterEvent and JoinEvent (from the client), SetKredos,
// RemovePlayer, StartSlot, Rollout, PlayersTotal, AddFriend, RemoveFriend, ThumbsUp and
// TPRequest (from the client).
struct Id {
    int value = 0;
    Bytes Encode() const { return ByteTools::IntTo4Bytes(value); }
    static Id Decode(Span payload);
};

// Every payload that is one text[128]: Purchase (from the client), AddItem, RemoveItem.
struct ItemId {
    std::string itemId;
    Bytes Encode() const { return ByteTools::StringToBytes(itemId, NameField); }
    static ItemId Decode(Span payload);
};

struct EnterEventAnswer {  // 8 bytes
    int eventId = 0;
    bool done = false;
    bool entered = false;
    Bytes Encode() const;
    static EnterEventAnswer Decode(Span payload);
};

struct PurchaseAnswer {
    bool bought = false;
    Bytes Encode() const { return ByteTools::SelectByte(bought ? 1 : 0); }
    static PurchaseAnswer Decode(Span payload);
};

struct JoinEventAnswer {
    int unused = 0;
    bool joined = false;
    std::string eventJson;  // the OnlineEvent with its Server
    Bytes Encode() const;
    static JoinEventAnswer Decode(Span payload);
};

// For an event: its id (4 bytes). For the free ride: 0, discipline and whom to ride with
// (10 bytes).
struct JoinServer {
    int eventId = 0;
    std::optional<int> discipline;
    int rideWith = 0;
    Bytes Encode() const;
    static JoinServer Decode(Span payload);
};

struct FreeRideMeta {
    std::string host;
    int port = 0;
    std::string mapId;
    int riders = 0;
    int friends = 0;
    std::string populationJson;  // not length-prefixed: the rest of the payload
    Bytes Encode() const;
    static FreeRideMeta Decode(Span payload);
};

struct JoinRoom {  // 145 bytes
    std::string mapId;
    std::string sessionType;  // "FreeRide", "Ride" or "Race"
    int timeOfDay = 0;        // seconds after midnight
    int weather = 0;
    Bytes Encode() const;
    static JoinRoom Decode(Span payload);
};

// Gzip of the spline's JSON record and its checksum: unpadded from the client, text[128]
// from the server. Either reads back the same.
struct SplineData {
    Bytes gzip;
    std::string checksum;
    bool padded = false;
    Bytes Encode() const;
    static SplineData Decode(Span payload);
};

struct SplineMatchAnswer {
    bool known = false;  // only a result of exactly 1 means known
    Bytes Encode() const { return ByteTools::IntTo2Bytes(known ? 1 : 0); }
    static SplineMatchAnswer Decode(Span payload);
};

struct Sortie {
    std::string target;  // "Game" or "Login"
    std::string message;
    Bytes Encode() const;
    static Sortie Decode(Span payload);
};

struct UdpTicket {
    std::string ticket;  // 6 characters
    Bytes Encode() const { return ByteTools::StringToBytes(ticket, 6); }
    static UdpTicket Decode(Span payload);
};

struct ReadingSent {  // client to G by UDP; 6 bytes, or 10 with a speed above 0
    int power = 0, cadence = 0, heartRate = 0;
    float speed = 0;  // km/h
    Bytes Encode() const;
    static ReadingSent Decode(Span payload);
};

struct ReadingRelayed {  // 10 bytes
    int playerId = 0;
    int power = 0, cadence = 0, heartRate = 0;
    Bytes Encode() const;
    static ReadingRelayed Decode(Span payload);
};

struct RiderState {  // 32 bytes
    int playerId = 0;
    float ping = 0, speed = 0, position = 0, gradient = 0, distance = 0, roadOffset = 0;
    int pedalMode = 0;
    int place = 0;
    bool forward = true;
    Bytes Encode() const;
    static RiderState Decode(Span payload);
};

struct PlayerSplineUpdate {  // 137 bytes
    int playerId = 0;
    std::string checksum;
    float position = 0;
    bool forward = true;
    Bytes Encode() const;
    static PlayerSplineUpdate Decode(Span payload);
};

struct Transform {  // 140 bytes
    std::string objectName;
    float x = 0, y = 0, z = 0;
    Bytes Encode() const;
    static Transform Decode(Span payload);
};

struct SessionResult {       // 267 bytes
    int classification = 0;  // 0 finish, 1 general, 2 sprint, 3 mountains, 4 youth
    int playerId = 0;
    std::string firstName, lastName, country;
    int value = 0;  // seconds or points
    Bytes Encode() const;
    static SessionResult Decode(Span payload);
};

struct ChatSent {
    int recipient = 0;  // 0 = everyone
    std::string text;
    Bytes Encode() const;
    static ChatSent Decode(Span payload);
};

struct ChatReceived {
    int sender = 0;
    bool direct = false;
    std::string text;
    Bytes Encode() const;
    static ChatReceived Decode(Span payload);
};

struct QuitStats {  // 160 bytes
    std::string sessionName;
    int xpStart = 0, xpEarnt = 0, xpTotal = 0;
    int kredosStart = 0, kredosEarnt = 0, kredosTotal = 0;
    int eventPosition = 0, totalEventStarters = 0;
    Bytes Encode() const;
    static QuitStats Decode(Span payload);
};

// JoinSpline and JoinSplineQueue, 134 bytes.
struct JoinSpline {
    std::string checksum;
    float position = 0;
    bool forward = true;
    Bytes Encode() const;
    static JoinSpline Decode(Span payload);
};

struct WeatherConditions {  // 11 bytes
    int weather = 0;
    int timeOfDay = 0;
    int windSpeed = 0;
    int windAngle = 0;
    Bytes Encode() const;
    static WeatherConditions Decode(Span payload);
};

}  // namespace GameMessages
