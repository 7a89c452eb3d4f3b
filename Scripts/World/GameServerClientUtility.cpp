/*
 * Runs online play over two connections, one to the login server and one to the game server.
 * Update pumps both, and each message that arrives passes through HandleGameMessage to the added
 * listeners and then to its handler. Joining a ride is a chain: connect to the game server, log
 * in, and send the join once the "GotPlayerData" event fires. Spline records wait in a queue that
 * is answered one at a time and is emptied when the session closes.
 */
#include "Scripts/World/GameServerClientUtility.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Core/CompressionHelper.h"
#include "Scripts/Core/PlayerDialogs.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/GameMessages.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/World.h"
#include "Scripts/World/WorldMessageForwarder.h"
#include "Scripts/World/WorldOnlineLink.h"
#include "engine/Services/Device.h"
#include "engine/Services/Json.h"

namespace M = GameMessages;

namespace {

// The keys of a profile a player may change; the server owns every other.
const char* const EditableProfileKeys[] = {"rider", "bio",        "clantag",           "kit",
                                           "ttKit", "discipline", "anaerobicThreshold"};

// "host:port" of the login server, as the launch script exports it.
void ReadLoginServerSetting(std::string& host, int& port) {
    const char* setting = std::getenv("TAVRIN_LOGIN_SERVER");
    if (setting == nullptr)
        return;
    const std::string text(setting);
    // The last colon splits the text: "lobby:7000" gives host "lobby" and port 7000. Without a
    // colon, digits points at an empty string, which from_chars reports as an error.
    const auto colon = text.rfind(':');
    int number = 0;
    const char* digits = colon == std::string::npos ? "" : text.c_str() + colon + 1;
    const auto [end, error] = std::from_chars(digits, digits + std::strlen(digits), number);
    // from_chars stops at the first character that is not a digit, so the test on *end is what
    // rejects "7000x". On any failure host and port keep the values they came with.
    if (colon == std::string::npos || colon == 0 || error != std::errc() || *end != '\0' ||
        number <= 0 || number > 65535) {
        Engine::Log::Error("TAVRIN_LOGIN_SERVER is not HOST:PORT; online play has no login server");
        return;
    }
    host = text.substr(0, colon);
    port = number;
}

// What the world needs of the hub, held by the world while the hub lives; every call goes
// to nothing once the hub is gone.
class HubWorldLink final : public WorldOnlineLink {
public:
    explicit HubWorldLink(Engine::Handle<GameServerClientUtility> hub) : hub(std::move(hub)) {}

    std::shared_ptr<Kelm::Rider> OwnOnlineRider() const override {
        const Vendor* store = Vendor::Instance();
        return store && store->myOnlinePlayer ? store->myOnlinePlayer->rider : nullptr;
    }
    void SendReady() override {
        if (auto* h = hub.Get())
            h->SendReady();
    }
    bool GameConnected() const override {
        const auto* h = hub.Get();
        return h && h->GameClientConnected();
    }
    void SendChatMessage(const std::string& text, std::int32_t toUser) override {
        if (auto* h = hub.Get())
            h->SendChatMessage(text, toUser);
    }
    void SendQuitOnlineSession() override {
        if (auto* h = hub.Get())
            h->SendQuitOnlineSession();
    }
    void DisconnectGame() override {
        if (auto* h = hub.Get())
            h->Disconnect();
    }
    void OnQuitStats(std::function<void()> listener) override {
        auto* h = hub.Get();
        if (h == nullptr)
            return;
        // The event may fire again, but the listener must run once. It is swapped for an empty
        // function before it is called, so even a repeat from inside the listener finds nothing to
        // run. The shared pointer gives copies of the lambda the same state.
        auto once = std::make_shared<std::function<void()>>(std::move(listener));
        h->SetEventListener("QuitStats", [once] {
            if (auto run = std::exchange(*once, nullptr))
                run();
        });
    }

private:
    Engine::Handle<GameServerClientUtility> hub;
};

}  // namespace

GameServerClientUtility::~GameServerClientUtility() = default;

void GameServerClientUtility::Awake() {
    // A component that does not get the singleton leaves before any client is made. Update
    // therefore tests loginClient, and Start and OnDestroy compare themselves with the instance.
    if (!Engine::ClaimSingleton(instance, *this))
        return;
    loginClient = std::make_unique<GameServerClient>(*this);
    gameClient = std::make_unique<GameServerClient>(*this);
    ReadLoginServerSetting(LoginHost, LoginPort);
    worldHandlers = std::make_shared<WorldMessageForwarder>(SelfAs<GameServerClientUtility>());
    OnlineStoreClient::Register(this);
    OnlineRideSender::Register(this);
}

void GameServerClientUtility::Start() {
    if (instance.Get() != this)
        return;
    // The link is installed only where the world has none, so one that is already there is kept.
    if (World* world = World::Instance(); world != nullptr && !world->onlineLink) {
        worldLink = std::make_shared<HubWorldLink>(SelfAs<GameServerClientUtility>());
        world->onlineLink = worldLink;
    }
}

void GameServerClientUtility::Update() {
    if (!loginClient)
        return;
    loginClient->UpdateReadByFrame();
    gameClient->UpdateReadByFrame();
}

void GameServerClientUtility::OnDestroy() {
    if (instance.Get() != this)
        return;
    OnlineStoreClient::Unregister(this);
    OnlineRideSender::Unregister(this);
    // The world's link is cleared only if it is still the one this hub installed; a link put there
    // by someone else stays.
    if (World* world = World::Instance();
        world != nullptr && worldLink && world->onlineLink == worldLink)
        world->onlineLink.reset();
    Disconnect();
}

// --- Events ---

void GameServerClientUtility::SetEventListener(const std::string& name,
                                               std::function<void()> action) {
    // Each name holds one action, so a new one replaces the old. The connect flows rely on this:
    // whichever set "GotPlayerData" last decides what follows a login.
    eventListeners[name] = std::move(action);
}

void GameServerClientUtility::InvokeEvent(const std::string& name) {
    const auto found = eventListeners.find(name);
    if (found == eventListeners.end() || !found->second)
        return;
    // A copy: the action may register another under its own name.
    const std::function<void()> action = found->second;
    // The action stays registered after it runs, so the same event runs it again until it is
    // replaced.
    action();
}

void GameServerClientUtility::AddGameMessageListener(GameMessage type, Listener action) {
    // Unlike named events, message listeners add up, and those of one type run in the order they
    // were added.
    listeners[type].push_back(std::move(action));
}

// --- Connect flows ---

PlayerDialogs* GameServerClientUtility::Dialogs() const {
    // The dialogs of the game's main UI are preferred, with the general ones as the fallback. The
    // result can be null, so callers test it before use.
    const Vendor* store = Vendor::Instance();
    if (store != nullptr && store->mainGameUI.Get() != nullptr)
        return store->mainGameUI.Get();
    return PlayerDialogs::Main();
}

void GameServerClientUtility::ShowStartMenu(const std::string& menu) const {
    RideScreens* screens = RideScreens::Current();
    if (screens == nullptr || !screens->ShowStartMenu(menu))
        Engine::Log::Warning("No start screen to show {} on", menu);
}

// Connects to the login server and logs in. Success leads to the multiplayer dashboard once the
// player data is there; failure shows the plain dashboard with a notice and takes down both
// loading displays.
void GameServerClientUtility::InitialConnectFromUI() {
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->LoadingMini("Connecting");
    ClientConnect(*loginClient, LoginHost, LoginPort, [this](bool connected) {
        PlayerDialogs* dialogs = Dialogs();
        if (!connected) {
            ShowStartMenu("Dashboard");
            if (dialogs != nullptr) {
                dialogs->Notice(
                    "Oops! The login server is not responding. Please try again later.");
                dialogs->HideLoadingMini();
                dialogs->HideLoading();
            }
            return;
        }
        if (dialogs != nullptr)
            dialogs->LoadingMini("Logging In");
        SendLogin(*loginClient);
        SetEventListener("GotPlayerData", [this] {
            if (PlayerDialogs* shown = Dialogs())
                shown->HideLoadingMini();
            ShowStartMenu("DashboardMultiplayer");
        });
    });
}

void GameServerClientUtility::ClientConnect(GameServerClient& client, const std::string& host,
                                            int port, std::function<void(bool)> callback) {
    // A new game connection ends whatever session was open, together with its queued splines and
    // its ticket. A login connection leaves all of that alone.
    if (&client == gameClient.get()) {
        CloseSession();
        ForgetUDPTicket();
    }
    if (host.empty() || port <= 0 || port > 65535) {
        // An empty host would reach this machine: a server never set is a failed connect.
        Engine::Log::Warning("No server address to connect to");
        client.Disconnect();
        // The failure is reported through a routine, so on this path the callback does not run
        // inside ClientConnect, and the caller can finish its own work first.
        StartRoutine(ReportConnectFailure(std::move(callback)));
        return;
    }
    client.Connect(host, port, std::move(callback));
}

// The callback is taken by value because the coroutine outlives the call that started it; a
// reference could dangle by the next frame.
Engine::Routine GameServerClientUtility::ReportConnectFailure(std::function<void(bool)> callback) {
    co_await Engine::NextFrame{};
    callback(false);
}

void GameServerClientUtility::SendLogin(GameServerClient& client) {
    const Vendor* store = Vendor::Instance();
    M::Login login;
    login.version = Vendor::Version();
    // Without player data the login still goes out, with the version and device id but the name
    // and key left at their defaults.
    if (store != nullptr && store->myPlayerData) {
        login.username = store->myPlayerData->username;
        login.authKey = store->myPlayerData->auth;
    }
    login.deviceId = Engine::Device::Instance().UniqueId();
    client.SendGameMessage(GameMessage::Login, login.Encode());
}

void GameServerClientUtility::ForgetUDPTicket() {
    // A ticket is good only with the server that handed it out.
    UDPTicket.clear();
    gameClient->SetUDPTicket("");
}

void GameServerClientUtility::Disconnect() {
    CloseSession();
    // The null tests let this run on a component whose Awake made no clients. ForgetUDPTicket uses
    // gameClient directly, so it needs the test as well.
    if (gameClient)
        ForgetUDPTicket();
    if (loginClient)
        loginClient->Disconnect();
    if (gameClient)
        gameClient->Disconnect();
}

// May be called repeatedly: the end is logged only if a session was open. Splines still queued are
// dropped without calling their onMatched.
void GameServerClientUtility::CloseSession() {
    if (sessionOpen)
        Engine::Log::Info("Online session {} ended", sessionSerial);
    sessionOpen = false;
    splineExchanges.clear();
}

// Tells a caller whether to act on a message that needs a session. When it returns false the drop
// has already been logged, with the caller's text at the front.
bool GameServerClientUtility::ForOpenSession(const char* message) const {
    if (sessionOpen)
        return true;
    Engine::Log::Warning("{} for a session that is not open: dropped", message);
    return false;
}

// Second half of both join flows, run once the game server is connected. It swaps the login
// connection for a login on the game server and keeps the encoded join request until the player
// data arrives.
void GameServerClientUtility::JoinGameServer(Bytes joinServer) {
    PlayerDialogs* dialogs = Dialogs();
    if (dialogs != nullptr)
        dialogs->HideLoadingMini();
    loginClient->Disconnect();
    if (dialogs != nullptr)
        dialogs->LoadingMini("Logging in");
    SendLogin(*gameClient);
    // The payload is moved into the listener because it is needed long after this method returns.
    // Setting the listener also replaces the one from InitialConnectFromUI, which would open the
    // dashboard instead.
    SetEventListener("GotPlayerData", [this, joinServer = std::move(joinServer)] {
        if (PlayerDialogs* shown = Dialogs())
            shown->LoadingMini("Joining Server");
        SendGame(GameMessage::JoinServer, joinServer);
    });
}

void GameServerClientUtility::SendJoinOnlineEvent() {
    PlayerDialogs* dialogs = Dialogs();
    // The event must already carry its server's address. The overload that takes an event clears
    // MyOnlineEvent, so this form stops here until the field is filled again.
    if (!MyOnlineEvent || MyOnlineEvent->Server.Host.empty() || MyOnlineEvent->Server.Port == 0) {
        if (dialogs != nullptr)
            dialogs->Notice("Event server is currently unavailable. Please try again later.");
        return;
    }
    InFreeRide = false;
    if (dialogs != nullptr)
        dialogs->LoadingMini("Connecting");
    // The id is copied out because MyOnlineEvent may be reset or replaced before the connection
    // answers.
    const int eventId = MyOnlineEvent->id;
    ClientConnect(*gameClient, MyOnlineEvent->Server.Host, MyOnlineEvent->Server.Port,
                  [this, eventId](bool connected) {
                      if (!connected) {
                          if (PlayerDialogs* shown = Dialogs()) {
                              shown->HideLoadingMini();
                              shown->Notice(
                                  "Oops! The game server is not responding. Please try again "
                                  "later.");
                              shown->HideLoading();
                          }
                          return;
                      }
                      // An event join carries the event's id and no discipline; a free ride does
                      // the opposite, with id 0 and a discipline.
                      JoinGameServer(M::JoinServer{eventId, std::nullopt, 0}.Encode());
                  });
}

void GameServerClientUtility::SendJoinFreeRide() {
    PlayerDialogs* dialogs = Dialogs();
    if (FreeRide.host.empty() || FreeRide.port == 0) {
        if (dialogs != nullptr) {
            // The set-up screen put up its loading panel before asking.
            dialogs->HideLoading();
            dialogs->Notice("Open world ride is currently unavailable. Please try again later.");
        }
        return;
    }
    // Event and quit results from an earlier ride are cleared, so that InFreeRide and
    // MyOnlineEvent do not describe two rides at once.
    MyOnlineEvent.reset();
    MyQuitStats.reset();
    InFreeRide = true;
    if (dialogs != nullptr)
        dialogs->LoadingMini("Connecting");
    // The request is built now and captured by value, so changes to FreeRide while connecting do
    // not alter what is sent.
    const M::JoinServer join{0, static_cast<int>(FreeRide.Discpline), FreeRide.RideWith};
    ClientConnect(*gameClient, FreeRide.host, FreeRide.port, [this, join](bool connected) {
        if (!connected) {
            if (PlayerDialogs* shown = Dialogs()) {
                shown->HideLoadingMini();
                shown->Notice(
                    "Game server doesn't seem to be responding. Check your internet connection "
                    "or try again later.");
                shown->HideLoading();
            }
            return;
        }
        JoinGameServer(join.Encode());
    });
}

// --- Sending ---

void GameServerClientUtility::SendGame(GameMessage type, Span payload) {
    gameClient->SendGameMessage(type, payload);
}

void GameServerClientUtility::SendLoginServer(GameMessage type, Span payload) {
    loginClient->SendGameMessage(type, payload);
}

void GameServerClientUtility::SendSaveMultiplayerData(const Kelm::OnlinePlayer& profile) {
    const Engine::JsonNode whole = Engine::Json::ToJson(profile);
    Engine::JsonNode editable = Engine::JsonNode::object();
    // Only listed keys that the profile contains are copied: a profile with id, bio and kit is
    // sent as bio and kit alone. A newly editable field has to be added to the list, or it is
    // silently left out.
    for (const char* key : EditableProfileKeys) {
        if (whole.contains(key))
            editable[key] = whole[key];
    }
    SendLoginServer(GameMessage::SavePlayer, M::Json{Engine::Json::Dump(editable)}.Encode());
}

void GameServerClientUtility::SendEnterOnlineEvent(const Kelm::OnlineEvent& event) {
    // The flag picks only the wording of the dialog. The same EnterEvent message goes out for
    // entering and for leaving.
    const bool entered = std::find(enteredEventIds.begin(), enteredEventIds.end(), event.id) !=
                         enteredEventIds.end();
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->LoadingMiniDelayed(std::string(entered ? "Leaving" : "Entering") + " Event",
                                    MiniLoadingDelay);
    SendLoginServer(GameMessage::EnterEvent, M::Id{event.id}.Encode());
}

void GameServerClientUtility::SendJoinOnlineEvent(const Kelm::OnlineEvent& event) {
    // The old event is forgotten before the login server is asked, so a stale one cannot be joined
    // while the answer is on its way.
    MyOnlineEvent.reset();
    MyQuitStats.reset();
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->LoadingMiniDelayed("Joining Event", MiniLoadingDelay);
    SendLoginServer(GameMessage::JoinEvent, M::Id{event.id}.Encode());
}

void GameServerClientUtility::SendPurchaseItem(const Kelm::KitItem& item) {
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->LoadingMiniDelayed("Purchasing Item", MiniLoadingDelay);
    SendLoginServer(GameMessage::Purchase, M::ItemId{item.id}.Encode());
}

// Quit goes out before the local session state is dropped. Neither connection is closed here; that
// is left to Disconnect.
void GameServerClientUtility::SendQuitOnlineSession() {
    MyQuitStats.reset();
    SendGame(GameMessage::Quit);
    CloseSession();
}

void GameServerClientUtility::SendRequestSpline(const std::string& checksum) {
    SendGame(GameMessage::RequestSpline, M::Text{checksum}.Encode());
}

void GameServerClientUtility::SendMetricReading(const Kelm::RemoteMetricsReading& reading) {
    // Readings travel as datagrams, which may be lost or arrive out of order, so each carries the
    // full set of values rather than changes.
    gameClient->SendUDPGameMessage(
        GameMessage::Reading,
        M::ReadingSent{reading.Power, reading.Cadence, reading.Heartrate, reading.Speed}.Encode());
}

void GameServerClientUtility::SendChatMessage(const std::string& text, int toUser) {
    SendGame(GameMessage::ChatMessage, M::ChatSent{toUser, text}.Encode());
}

// A join without a checksum names no spline, so it is logged and not sent. SendJoinSplineQueue
// keeps the same rule and payload and differs in the message type.
void GameServerClientUtility::SendJoinSpline(const std::string& checksum, float tf, bool fwd) {
    if (checksum.empty()) {
        Engine::Log::Error("Unset checksum for SendJoinSpline");
        return;
    }
    SendGame(GameMessage::JoinSpline, M::JoinSpline{checksum, tf, fwd}.Encode());
}

void GameServerClientUtility::SendJoinSplineQueue(const std::string& checksum, float tf, bool fwd) {
    if (checksum.empty()) {
        Engine::Log::Error("Unset join checksum for SendJoinSplineQueue");
        return;
    }
    SendGame(GameMessage::JoinSplineQueue, M::JoinSpline{checksum, tf, fwd}.Encode());
}

void GameServerClientUtility::SendThumbsUp(int userId) {
    SendGame(GameMessage::ThumbsUp, M::Id{userId}.Encode());
}
void GameServerClientUtility::SendAddFriend(int userId) {
    SendGame(GameMessage::AddFriend, M::Id{userId}.Encode());
}
void GameServerClientUtility::SendRemoveFriend(int userId) {
    SendGame(GameMessage::RemoveFriend, M::Id{userId}.Encode());
}
void GameServerClientUtility::SendTP(int userId) {
    SendGame(GameMessage::TPRequest, M::Id{userId}.Encode());
}
void GameServerClientUtility::SendReady() {
    SendGame(GameMessage::Ready);
}

// --- Spline exchange ---

void GameServerClientUtility::SendSplineData(const std::string& json, const std::string& checksum,
                                             std::function<void()> onMatched) {
    // Only a record that enters an empty queue starts at once. If A is queued and then B, B waits
    // until the answer for A has been handled.
    splineExchanges.push_back({json, std::move(onMatched), checksum, {}, false});
    if (splineExchanges.size() == 1)
        StartNextSplineExchange();
}

void GameServerClientUtility::StartNextSplineExchange() {
    if (splineExchanges.empty())
        return;
    // The checksum is copied into the callback to recognise the record later, as the queue's head
    // may be a different one by the time compression is done.
    const std::string checksum = splineExchanges.front().checksum;
    Kelm::CompressionHelper::GzipCompress(
        splineExchanges.front().json,
        [hub = SelfAs<GameServerClientUtility>(), checksum](std::vector<std::uint8_t> gzip) {
            GameServerClientUtility* self = hub.Get();
            // The exchange may have gone with its session meanwhile.
            if (self == nullptr || self->splineExchanges.empty() ||
                self->splineExchanges.front().checksum != checksum ||
                self->splineExchanges.front().packed)
                return;
            SplineExchange& head = self->splineExchanges.front();
            head.gzip = std::move(gzip);
            // Marks the head as asked about. HandleSplineMatch accepts an answer only for a packed
            // head, and a second compression result for the same record is ignored.
            head.packed = true;
            self->SendGame(GameMessage::SplineMatch, M::Text{checksum}.Encode());
        });
}

void GameServerClientUtility::HandleSplineMatch(Span payload) {
    const bool known = M::SplineMatchAnswer::Decode(payload).known;
    // The event fires before the queue is checked, so its listener runs even for an answer that
    // matches no queued record.
    InvokeEvent(known ? "SplineMatched" : "SplineUnmatched");
    if (splineExchanges.empty() || !splineExchanges.front().packed) {
        Engine::Log::Warning("Spline match answer with no spline asked about");
        return;
    }
    // The head leaves the queue before onMatched runs, so that callback may queue another record
    // or close the session without touching the one in hand.
    SplineExchange head = std::move(splineExchanges.front());
    splineExchanges.pop_front();
    // Unknown there, the record goes with this answer: either way the server holds it now.
    if (!known)
        SendGame(GameMessage::SplineData, M::SplineData{head.gzip, head.checksum, false}.Encode());
    if (head.onMatched)
        head.onMatched();
    // If onMatched put a record into an empty queue, that record has already been started; the
    // packed test then lets only one of the two results ask the server.
    StartNextSplineExchange();
}

// --- Receiving ---

void GameServerClientUtility::HandleData(GameServerClient&, const GameFrame& frame) {
    HandleGameMessage(frame.type, frame.payload, false);
}

void GameServerClientUtility::HandleUDPData(GameServerClient&, const GameFrame& datagram) {
    HandleGameMessage(datagram.type, datagram.payload, true);
}

// Common path for both transports. The UDP flag affects only logging: datagrams and pings are not
// logged on arrival, which keeps frequent traffic out of the log.
void GameServerClientUtility::HandleGameMessage(std::uint16_t type, Span payload, bool isUDP) {
    const std::optional<std::string> name = GameMessageName(type);
    if (!name) {
        Engine::Log::Warning("Unknown header ID {}", type);
        return;
    }
    const auto message = static_cast<GameMessage>(type);
    if (!isUDP && message != GameMessage::Ping)
        Engine::Log::Info("Received {} bytes of game message {}", payload.size(), *name);
    // An exception ends the work on this message only. If a listener throws, the listeners after
    // it and the built-in handler are skipped, and the error is logged with the message's name.
    try {
        if (const auto found = listeners.find(message); found != listeners.end()) {
            // Iterating over a copy lets a listener add another for the same type, which could
            // otherwise reallocate the list in mid-loop. The new one first runs with the next
            // message.
            const std::vector<Listener> actions = found->second;
            for (const Listener& action : actions)
                action(payload);
        }
        if (const auto handler = Handlers().find(message); handler != Handlers().end())
            (this->*handler->second)(payload);
    } catch (const std::exception& error) {
        Engine::Log::Error("Handling game message {} failed: {}", *name, error.what());
    }
}

void GameServerClientUtility::HandleConnectionLost(GameServerClient& connection) {
    // Only the loss of the game connection ends the session; losing the login connection leaves
    // session and ticket as they are.
    if (&connection == gameClient.get()) {
        CloseSession();
        ForgetUDPTicket();
        const World* world = World::Instance();
        // During a ride the player gets the "Disconnected" menu and no reconnect is started. In
        // every other case the flow falls through to a new login.
        if (world != nullptr && world->InGame()) {
            Engine::Log::Warning("The game server connection was lost during a ride");
            if (MenuScreens* menus = MenuScreens::Main())
                menus->ShowMenu("Disconnected");
            return;
        }
    }
    // Loading panels left by an interrupted join are hidden first, as the callback that would have
    // hidden them may no longer come.
    if (PlayerDialogs* dialogs = Dialogs())
        dialogs->HideLoading();
    InitialConnectFromUI();
}
TAVRIN_REGISTER_COMPONENT(GameServerClientUtility);
