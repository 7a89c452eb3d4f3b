// The hub's handlers: one per message type the servers send, each taking its payload.
#include <algorithm>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PointsResult.h"
#include "Scripts/Content/RemoteSessionResult.h"
#include "Scripts/Content/TimeResult.h"
#include "Scripts/Core/PlayerDialogs.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameMessages.h"
#include "Scripts/Online/PayloadReader.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/GameServerClientUtility.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/World.h"
#include "engine/Services/DateTime.h"
#include "engine/Services/Gzip.h"
#include "engine/Services/Json.h"

namespace M = GameMessages;
using Hub = GameServerClientUtility;

namespace {

// Appends the value only when a linear search does not find it, so a repeated server message
// changes nothing: [3, 7] plus 7 stays [3, 7], plus 9 becomes [3, 7, 9]. The existing order is
// kept.
template <typename T>
void AddUnlessPresent(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// Drops every copy of the value and closes the gaps in order: [3, 7, 3] without 3 is [7]. The
// value must not refer to an element of the list itself, because std::remove moves elements while
// still comparing against it.
template <typename T>
void RemoveIfPresent(std::vector<T>& list, const T& value) {
    // With no match std::remove returns end(), and erasing that empty range leaves the list as it
    // was.
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// The pointer is borrowed from the store and may dangle once ReplaceOwnProfile puts a new profile
// there, so the handlers fetch it afresh for each message and never keep it. Null means the change
// is dropped with a warning.
Kelm::OnlinePlayer* OwnProfile() {
    Vendor* store = Vendor::Instance();
    if (store == nullptr || !store->myOnlinePlayer) {
        Engine::Log::Warning("No online profile to change");
        return nullptr;
    }
    return store->myOnlinePlayer.get();
}

// A classification row of the message: the rider's names and country, no team, and the
// message's value (seconds or points) in `value`.
template <typename Row, typename Member>
Row ResultRow(const M::SessionResult& message, Member value) {
    // The member pointer picks the field that receives the value, so one template fills both time
    // rows and points rows. It may name a member of a base of Row, as the RemoteSessionResult call
    // does with TimeResult::time.
    Row row;
    row.firstName = message.firstName;
    row.lastName = message.lastName;
    row.countryCode = message.country;
    row.teamName = "";
    row.teamId = "";
    row.type = Kelm::ResultType::Individual;
    row.*value = static_cast<float>(message.value);
    return row;
}

}  // namespace

// The table that ties a message type to its handler; a new handler needs a row here as well as its
// declaration. The order of rows has no meaning, and of two rows with the same type only one would
// be kept.
const std::map<GameMessage, Hub::Handler>& Hub::Handlers() {
    using G = GameMessage;
    // Built once, on the first call, and shared from then on; callers get a reference that stays
    // valid.
    static const std::map<GameMessage, Handler> handlers = {
        {G::PlayerData, &Hub::HandlePlayerData},
        {G::SavePlayer, &Hub::HandleSavePlayer},
        {G::Notice, &Hub::HandleNotice},
        {G::SavePlayerError, &Hub::HandleSavePlayerError},
        {G::Events, &Hub::HandleEvents},
        {G::EventEntries, &Hub::HandleEventEntries},
        {G::EnterEvent, &Hub::HandleEnterEvent},
        {G::Purchase, &Hub::HandlePurchase},
        {G::AddItem, &Hub::HandleAddItem},
        {G::RemoveItem, &Hub::HandleRemoveItem},
        {G::SetKredos, &Hub::HandleSetKredos},
        {G::JoinEvent, &Hub::HandleJoinEvent},
        {G::JoinServer, &Hub::HandleJoinServer},
        {G::FreeRideMeta, &Hub::HandleFreeRideMeta},
        {G::JoinRoom, &Hub::HandleJoinRoom},
        {G::SplineData, &Hub::HandleSplineData},
        {G::SplineMatch, &Hub::HandleSplineMatch},
        {G::Sortie, &Hub::HandleSortie},
        {G::RemovePlayer, &Hub::HandleRemovePlayer},
        {G::AddPlayer, &Hub::HandleAddPlayer},
        {G::UDPTicket, &Hub::HandleUDPTicket},
        {G::Reading, &Hub::HandleReading},
        {G::RiderState, &Hub::HandleRiderState},
        {G::PlayerSplineUpdate, &Hub::HandlePlayerSplineUpdate},
        {G::Transform, &Hub::HandleTransform},
        {G::SessionResult, &Hub::HandleSessionResult},
        {G::StartSlot, &Hub::HandleStartSlot},
        {G::StartRamp, &Hub::HandleStartRamp},
        {G::EventFinished, &Hub::HandleEventFinished},
        {G::ChatMessage, &Hub::HandleChatMessage},
        {G::News, &Hub::HandleNews},
        {G::Rollout, &Hub::HandleRollout},
        {G::QuitStats, &Hub::HandleQuitStats},
        {G::WeatherConditions, &Hub::HandleWeatherConditions},
        {G::Ping, &Hub::HandlePing},
        {G::PlayersTotal, &Hub::HandlePlayersTotal},
        {G::LoadRemoteAssets, &Hub::HandleLoadRemoteAssets},
        {G::Friends, &Hub::HandleFriends},
        {G::AddFriend, &Hub::HandleAddFriend},
        {G::RemoveFriend, &Hub::HandleRemoveFriend},
        {G::ThumbsUp, &Hub::HandleThumbsUp},
        {G::TPRequest, &Hub::HandleTPRequest},
    };
    return handlers;
}

// --- Profile, lists and store ---

std::shared_ptr<Kelm::OnlinePlayer> Hub::ReadProfile(Span payload) {
    // Only the size of the profile is logged, not its content.
    const std::string json = M::Json::Decode(payload).text;
    Engine::Log::Info("Received a player profile of {} bytes", json.size());
    auto profile = std::make_shared<Kelm::OnlinePlayer>();
    if (!Engine::Json::FromText(json, *profile, "online profile")) {
        // The loading box is taken down before the notice, since the event that would normally
        // follow a readable profile is not raised on this path.
        if (PlayerDialogs* dialogs = Dialogs()) {
            dialogs->HideLoadingMini();
            dialogs->Notice(
                "Something went wrong parsing your player data. Please contact support.");
        }
        return nullptr;
    }
    return profile;
}

// Shared by the login and save answers, which differ only in the event they raise. The profile is
// replaced as a whole, not merged; when it cannot be read, the old one stays and no event is
// raised.
void Hub::ReplaceOwnProfile(Span payload, const char* eventName) {
    auto profile = ReadProfile(payload);
    Vendor* store = Vendor::Instance();
    if (!profile || store == nullptr)
        return;
    // Stored before the event, so the registered action already sees the new profile.
    store->myOnlinePlayer = std::move(profile);
    InvokeEvent(eventName);
}

void Hub::HandlePlayerData(Span payload) {
    ReplaceOwnProfile(payload, "GotPlayerData");
}

void Hub::HandleSavePlayer(Span payload) {
    ReplaceOwnProfile(payload, "GotPlayerDataOnSave");
}

void Hub::HandleSavePlayerError(Span) {
    InvokeEvent("SavePlayerError");
}

void Hub::HandleNotice(Span payload) {
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->Notice(M::Text::Decode(payload).text);
}

void Hub::HandleEvents(Span payload) {
    // Parsed into a local list, so unreadable JSON leaves the store's events untouched and raises
    // nothing.
    std::vector<Kelm::OnlineEvent> events;
    const std::string json = M::Json::Decode(payload).text;
    if (!Engine::Json::FromText(json, events, "online events")) {
        Engine::Log::Warning("The event list could not be read");
        return;
    }
    Vendor* store = Vendor::Instance();
    if (store == nullptr)
        return;
    // Only events whose Route call on the store succeeds are kept, in the order sent: of five
    // events with two failing, three remain. The new list replaces the old one even when it ends
    // up empty.
    std::vector<Kelm::OnlineEvent> kept;
    for (Kelm::OnlineEvent& event : events) {
        if (event.Route(*store))
            kept.push_back(std::move(event));
    }
    store->onlineEvents = std::move(kept);
    InvokeEvent("OnlineEventsList");
}

void Hub::HandleEventEntries(Span payload) {
    std::vector<int> entries;
    if (!Engine::Json::FromText(M::Json::Decode(payload).text, entries, "event entries")) {
        Engine::Log::Warning("The event entries could not be read");
        return;
    }
    enteredEventIds = std::move(entries);
    Engine::Log::Info("Player is entered into {} upcoming events", enteredEventIds.size());
    // The same event as for the event list itself: the two messages arrive separately, and either
    // one can change what a list of events has to show.
    InvokeEvent("OnlineEventsList");
}

void Hub::HandleEnterEvent(Span payload) {
    const M::EnterEventAnswer answer = M::EnterEventAnswer::Decode(payload);
    // An answer that is not done leaves the entries alone. A done one states the resulting entry:
    // entered adds the id once, not entered removes it. The loading box goes in every case.
    if (answer.done) {
        if (answer.entered)
            AddUnlessPresent(enteredEventIds, answer.eventId);
        else
            RemoveIfPresent(enteredEventIds, answer.eventId);
    }
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->HideLoadingMini();
}

// The answer carries the event with its game server's address, so a successful one leads straight
// into the connect flow. A refused or unreadable answer stops here and keeps the previously joined
// event.
void Hub::HandleJoinEvent(Span payload) {
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->HideLoadingMini();
    const M::JoinEventAnswer answer = M::JoinEventAnswer::Decode(payload);
    if (!answer.joined)
        return;
    auto event = std::make_shared<Kelm::OnlineEvent>();
    if (!Engine::Json::FromText(answer.eventJson, *event, "joined event")) {
        Engine::Log::Warning("The joined event could not be read");
        return;
    }
    // Must be set before SendJoinOnlineEvent(), whose version without arguments takes the server
    // from MyOnlineEvent. The quit stats are cleared so that those of an earlier session are not
    // taken for this event's.
    MyOnlineEvent = std::move(event);
    MyQuitStats.reset();
    Engine::Log::Info("We know where to go: {}:{}", MyOnlineEvent->Server.Host,
                      MyOnlineEvent->Server.Port);
    SendJoinOnlineEvent();
}

// Raises the event only for a completed purchase. The inventory and the balance are not changed
// here; AddItem, RemoveItem and SetKredos messages do that.
void Hub::HandlePurchase(Span payload) {
    const bool bought = M::PurchaseAnswer::Decode(payload).bought;
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->HideLoadingMini();
    if (bought)
        InvokeEvent("ItemPurchased");
}

void Hub::HandleAddItem(Span payload) {
    const std::string item = M::ItemId::Decode(payload).itemId;
    Engine::Log::Info("Add item: {}", item);
    if (Kelm::OnlinePlayer* profile = OwnProfile())
        AddUnlessPresent(profile->inventory, item);
}

void Hub::HandleRemoveItem(Span payload) {
    const std::string item = M::ItemId::Decode(payload).itemId;
    Engine::Log::Info("Remove item: {}", item);
    if (Kelm::OnlinePlayer* profile = OwnProfile())
        RemoveIfPresent(profile->inventory, item);
}

void Hub::HandleSetKredos(Span payload) {
    // This is the new balance, not a difference: a profile with 1200 that receives 500 ends with
    // 500.
    const int kredos = M::Id::Decode(payload).value;
    Engine::Log::Info("Set kredos: {}", kredos);
    if (Kelm::OnlinePlayer* profile = OwnProfile())
        profile->kredos = kredos;
}

void Hub::HandleFreeRideMeta(Span payload) {
    const M::FreeRideMeta meta = M::FreeRideMeta::Decode(payload);
    std::vector<Kelm::Population> population;
    // An empty text means no population and is not an error. An unreadable one is only logged, and
    // the address, map and counts of the message are still taken over.
    if (!meta.populationJson.empty() &&
        !Engine::Json::FromText(meta.populationJson, population, "free-ride population"))
        Engine::Log::Warning("The free-ride population could not be read");
    Engine::Log::Info("Pop data: {} riders", population.size());
    FreeRide.host = meta.host;
    FreeRide.population = std::move(population);
    FreeRide.port = meta.port;
    FreeRide.mapId = meta.mapId;
    FreeRideUsers = meta.riders;
    FreeRideFriends = meta.friends;
    // Raised last, when all the fields belong to the same message.
    InvokeEvent("FreeRideMeta");
}

void Hub::HandleNews(Span payload) {
    // No event is raised for news; whoever shows it reads the field.
    News = M::Text::Decode(payload).text;
}

void Hub::HandleFriends(Span payload) {
    std::vector<int> friends;
    if (!Engine::Json::FromText(M::Json::Decode(payload).text, friends, "friends")) {
        Engine::Log::Warning("The friends list could not be read");
        return;
    }
    Engine::Log::Info("Friends: {}", friends.size());
    // The received list replaces the profile's friends completely, whereas AddFriend and
    // RemoveFriend change a single id.
    if (Kelm::OnlinePlayer* profile = OwnProfile())
        profile->friends = std::move(friends);
}

void Hub::HandleLoadRemoteAssets(Span) {
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        assets->LoadRemoteAssetsDelayed();
    else
        Engine::Log::Warning("No content manager to fetch the manifest again");
}

// --- Session ---

void Hub::HandleJoinServer(Span) {
    // Only the waiting box ends here. The session does not open until the JoinRoom message
    // arrives.
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->HideLoadingMini();
}

void Hub::HandleUDPTicket(Span payload) {
    UDPTicket = M::UdpTicket::Decode(payload).ticket;
    // The ticket is kept in the hub and also handed to the game connection.
    gameClient->SetUDPTicket(UDPTicket);
    Engine::Log::Info("Received UDP ticket");  // the ticket itself is never logged
}

void Hub::HandleStartSlot(Span payload) {
    // Unsigned on the wire and 64 bits here, so a slot past 2038 does not wrap.
    PayloadReader reader(payload);
    // The cast through uint32 undoes the sign: bits 0x80000000 read as -2147483648 become
    // 2147483648. Casting straight to 64 bits would keep the negative number.
    const auto seconds = static_cast<std::int64_t>(static_cast<std::uint32_t>(reader.Int32()));
    Kelm::OnlinePlayer* profile = OwnProfile();
    if (profile == nullptr)
        return;
    // The slot arrives as Unix seconds and is stored in the player's local time.
    profile->startSlot = Engine::DateTime::FromUnixSeconds(seconds).ToLocalTime();
    Engine::Log::Info("Start slot: {}", seconds);
}

// Files one result row under the joined event, by classification: 0, 1 and 4 carry times, 2 and 3
// carry points. Rows are appended without a check for duplicates, so a row sent twice is listed
// twice.
void Hub::HandleSessionResult(Span payload) {
    const M::SessionResult message = M::SessionResult::Decode(payload);
    if (!MyOnlineEvent) {
        Engine::Log::Warning("A result row with no event joined: dropped");
        return;
    }
    auto& event = *MyOnlineEvent;
    switch (message.classification) {
        case 0: {
            const auto row = ResultRow<Kelm::RemoteSessionResult>(message, &Kelm::TimeResult::time);
            event.resultsStage.push_back(row);
            // The event's list takes the row whether or not a session is open; the world side gets
            // it only during one. Stage rows are the only ones passed on to it.
            if (sessionOpen)
                worldHandlers->SessionResult(row, message.playerId);
            break;
        }
        case 1:
        case 4:
            (message.classification == 1 ? event.resultsGC : event.resultsYouth)
                .push_back(ResultRow<Kelm::TimeResult>(message, &Kelm::TimeResult::time));
            break;
        case 2:
        case 3:
            (message.classification == 2 ? event.resultsSprint : event.resultsKOM)
                .push_back(ResultRow<Kelm::PointsResult>(message, &Kelm::PointsResult::points));
            break;
        default:
            Engine::Log::Warning("Result row of unknown classification {}", message.classification);
            // Returns instead of breaking, so an unknown classification neither shows the button
            // nor raises the event.
            return;
    }
    if (RideScreens* screens = RideScreens::Current())
        screens->ShowClassificationButton();
    if (MyOnlineEvent->format == Kelm::RaceFormat::Road)
        InvokeEvent("RemoteSessionResult");
}

void Hub::HandleEventFinished(Span) {
    InvokeEvent("FinishedEventResultMenu");
}

void Hub::HandleChatMessage(Span payload) {
    const M::ChatReceived chat = M::ChatReceived::Decode(payload);
    // Outside a ride there are no ride screens, and the message is dropped.
    if (RideScreens* screens = RideScreens::Current())
        screens->ShowChatMessage(chat.sender, chat.text, chat.direct);
}

void Hub::HandleThumbsUp(Span payload) {
    const std::string text = M::Text::Decode(payload).text;
    if (RideScreens* screens = RideScreens::Current())
        screens->ShowThumbsUp(text);
}

void Hub::HandleTPRequest(Span) {
    InvokeEvent("TPRequestAccepted");
}

void Hub::HandleAddFriend(Span payload) {
    const int userId = M::Id::Decode(payload).value;
    if (Kelm::OnlinePlayer* profile = OwnProfile())
        AddUnlessPresent(profile->friends, userId);
    // Raised even when the id was already listed or no profile is loaded, so a waiting screen is
    // always answered.
    InvokeEvent("FriendsUpdate");
}

void Hub::HandleRemoveFriend(Span payload) {
    const int userId = M::Id::Decode(payload).value;
    if (Kelm::OnlinePlayer* profile = OwnProfile())
        RemoveIfPresent(profile->friends, userId);
    InvokeEvent("FriendsUpdate");
}

void Hub::HandleQuitStats(Span payload) {
    const M::QuitStats stats = M::QuitStats::Decode(payload);
    // Stored before the session closes and the event is raised, so the action registered for
    // "QuitStats" finds the figures in MyQuitStats and the session already ended.
    MyQuitStats =
        Kelm::OnlineQuitStats{stats.sessionName, stats.xpStart,       stats.xpEarnt,
                              stats.xpTotal,     stats.kredosStart,   stats.kredosEarnt,
                              stats.kredosTotal, stats.eventPosition, stats.totalEventStarters};
    CloseSession();
    InvokeEvent("QuitStats");
}

void Hub::HandlePing(Span) {
    // The answer is a message of the same type with an empty payload, sent on the game connection.
    SendGame(GameMessage::Ping);
}

// The server orders the player off one of the two connections, named by the target. "Game" also
// ends the session and leaves the ride; "Login" closes only the login connection and returns to
// the dashboard.
void Hub::HandleSortie(Span payload) {
    const M::Sortie sortie = M::Sortie::Decode(payload);
    if (sortie.target == "Game") {
        gameClient->Disconnect();
        CloseSession();
        // May run only after the world has finished quitting, so it holds the hub by a handle that
        // can turn out null and its own copy of the message, as the decoded one is gone by then.
        auto back = [hub = SelfAs<Hub>(), message = sortie.message] {
            Hub* self = hub.Get();
            if (self == nullptr)
                return;
            // The login connection is tested when this runs, not when the order arrived: if it is
            // still up the player returns to the multiplayer dashboard, otherwise to the plain
            // one.
            self->ShowStartMenu(self->loginClient->Connected() ? "DashboardMultiplayer"
                                                               : "Dashboard");
            if (!message.empty())
                if (PlayerDialogs* dialogs = self->Dialogs())
                    dialogs->Notice(message);
        };
        World* world = World::Instance();
        // During a ride the menu has to wait for the world to quit; with no ride running there is
        // nothing to wait for.
        if (world != nullptr && world->InGame())
            world->QuitGame(back);
        else
            back();
    } else if (sortie.target == "Login") {
        loginClient->Disconnect();
        ShowStartMenu("Dashboard");
        // A refused login must not leave the player behind "Logging In".
        if (PlayerDialogs* dialogs = Dialogs()) {
            dialogs->HideLoadingMini();
            if (!sortie.message.empty())
                dialogs->Notice(sortie.message);
        }
    } else {
        Engine::Log::Warning("Sortie for an unknown connection: ignored");
    }
}

// --- Rider-moving messages, for the world side ---

void Hub::HandleJoinRoom(Span payload) {
    // Decoded before the old session closes, so a payload that fails to decode leaves that session
    // as it was.
    const M::JoinRoom room = M::JoinRoom::Decode(payload);
    CloseSession();
    // A fresh number for each session lets late work tell its own from the current one: work begun
    // in session 1 fails SessionStillOpen(1) once session 2 opens. Counting starts at 1, since 0
    // stands for no session.
    ++sessionSerial;
    sessionOpen = true;
    Engine::Log::Info("Online session {} opened", sessionSerial);
    worldHandlers->JoinRoom(room, sessionSerial);
}

void Hub::HandleAddPlayer(Span payload) {
    // Checked before the profile is read, so a message outside a session cannot bring up the
    // parsing notice.
    if (!ForOpenSession("AddPlayer"))
        return;
    // The serial goes along so that the world side can tie the rider to this session.
    if (auto profile = ReadProfile(payload))
        worldHandlers->AddPlayer(std::move(profile), sessionSerial);
}

void Hub::HandleRemovePlayer(Span payload) {
    const int playerId = M::Id::Decode(payload).value;
    Engine::Log::Info("Remove player: {}", playerId);
    if (ForOpenSession("RemovePlayer"))
        worldHandlers->RemovePlayer(playerId);
}

// Decodes a message whole (a short one fails before anything changes) and hands it to the
// world side while its session is open.
template <typename Message, typename Call>
void PassOnDecoded(const Hub& hub, const char* name, std::span<const std::uint8_t> payload,
                   Call call) {
    // Decoding comes before the session check, so a malformed message fails in the same way
    // whether or not a session is open. The name is used only for the log line of a dropped
    // message.
    const Message message = Message::Decode(payload);
    if (hub.ForOpenSession(name))
        call(message);
}

void Hub::HandleRiderState(Span payload) {
    PassOnDecoded<M::RiderState>(*this, "RiderState", payload,
                                 [this](const auto& m) { worldHandlers->RiderState(m); });
}

void Hub::HandleReading(Span payload) {
    PassOnDecoded<M::ReadingRelayed>(*this, "Reading", payload,
                                     [this](const auto& m) { worldHandlers->Reading(m); });
}

void Hub::HandlePlayerSplineUpdate(Span payload) {
    // Unlike the other decoded updates here, this one also carries the session number.
    PassOnDecoded<M::PlayerSplineUpdate>(
        *this, "PlayerSplineUpdate", payload,
        [this](const auto& m) { worldHandlers->PlayerSplineUpdate(m, sessionSerial); });
}

void Hub::HandleTransform(Span payload) {
    PassOnDecoded<M::Transform>(*this, "Transform", payload,
                                [this](const auto& m) { worldHandlers->Transform(m); });
}

void Hub::HandleWeatherConditions(Span payload) {
    PassOnDecoded<M::WeatherConditions>(*this, "WeatherConditions", payload, [this](const auto& m) {
        worldHandlers->WeatherConditions(m);
    });
}

void Hub::HandleRollout(Span payload) {
    const int playerId = M::Id::Decode(payload).value;
    // The payload is a bare player id, so there is no message struct to pass on.
    if (ForOpenSession("Rollout"))
        worldHandlers->Rollout(playerId);
}

void Hub::HandleStartRamp(Span) {
    if (ForOpenSession("StartRamp"))
        worldHandlers->StartRamp();
}

void Hub::HandlePlayersTotal(Span payload) {
    PayloadReader reader(payload);
    // Read as unsigned, like the start slot: four 0xFF bytes give 4294967295 rather than -1.
    const auto total = static_cast<std::int64_t>(static_cast<std::uint32_t>(reader.Int32()));
    if (ForOpenSession("PlayersTotal"))
        worldHandlers->PlayersTotal(total);
}

// A received spline goes to the world side as it came, in arrival order: the world checks
// it (checksum, size, own routes) where it stores it.
void Hub::HandleSplineData(Span payload) {
    PassOnDecoded<M::SplineData>(*this, "SplineData", payload,
                                 [this](const auto& m) { worldHandlers->SplineData(m); });
}
