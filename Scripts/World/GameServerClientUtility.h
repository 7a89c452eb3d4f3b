#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Scripts/Content/Multiplayer/FreeRideMeta.h"
#include "Scripts/Content/Multiplayer/OnlineEvent.h"
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Online/OnlineStoreClient.h"
#include "Scripts/World/OnlineWorldHandlers.h"
#include "engine/Engine.h"

class PlayerDialogs;
class WorldOnlineLink;
namespace Kelm {
struct OnlinePlayer;
}

// The online hub: it owns the connection to the login server and the one to a game server,
// pumps both once per frame, hands every received message to its handler, raises the named
// events that screens and flows wait on and sends one message per call. It lives on the base
// scene, so it outlasts the menu and world scenes; everything runs on the main thread except
// the gzip work of the spline exchanges, which the thread pool does.
//
// Messages that move riders in the world go on, decoded, to the world side (worldHandlers),
// and only while the session they belong to is open: a session opens with the server's room
// join and ends when the player quits, the server orders it or the game connection goes.
class GameServerClientUtility : public Engine::Component,
                                public GameServerListener,
                                public OnlineStoreClient,
                                public OnlineRideSender {
    TAVRIN_COMPONENT(GameServerClientUtility, Engine::Component)
public:
    using Span = std::span<const std::uint8_t>;
    using Listener = std::function<void(Span)>;

    static constexpr float MiniLoadingDelay = 0.6f;

    static GameServerClientUtility* Instance() { return instance.Get(); }

    ~GameServerClientUtility() override;

    // --- Events ---
    // The one action of a named event; a later registration replaces it.
    void SetEventListener(const std::string& name, std::function<void()> action) override;
    // Runs the action registered under the name; nothing without one.
    void InvokeEvent(const std::string& name);
    // Runs before the type's own handler, with the payload, in the order added.
    void AddGameMessageListener(GameMessage type, Listener action);

    // --- Connect flows ---
    // Connects to the login server and logs in; ends at the multiplayer dashboard.
    void InitialConnectFromUI();
    void ClientConnect(GameServerClient& client, const std::string& host, int port,
                       std::function<void(bool)> callback);
    void SendLogin(GameServerClient& client);
    // Closes both connections by choice; no lost-link report follows.
    void Disconnect();

    // --- Sending ---
    void SendSaveMultiplayerData(const Kelm::OnlinePlayer& profile);
    void SendEnterOnlineEvent(const Kelm::OnlineEvent& event);
    void SendJoinOnlineEvent(const Kelm::OnlineEvent& event);
    // The connect flow to MyOnlineEvent's game server.
    void SendJoinOnlineEvent();
    void SendJoinFreeRide();
    void SendPurchaseItem(const Kelm::KitItem& item) override;
    void SendQuitOnlineSession();
    // Publishes a spline record: its checksum first, the gzip only when the server lacks it.
    // Exchanges run one at a time in the order asked.
    void SendSplineData(const std::string& json, const std::string& checksum,
                        std::function<void()> onMatched) override;
    void SendRequestSpline(const std::string& checksum) override;
    void SendMetricReading(const Kelm::RemoteMetricsReading& reading) override;
    void SendChatMessage(const std::string& text, int toUser);
    void SendJoinSpline(const std::string& checksum, float tf, bool fwd) override;
    void SendJoinSplineQueue(const std::string& checksum, float tf, bool fwd) override;
    void SendThumbsUp(int userId);
    void SendAddFriend(int userId);
    void SendRemoveFriend(int userId);
    void SendTP(int userId);
    void SendReady();

    // --- Receiving (the connections' pump) ---
    void HandleData(GameServerClient& connection, const GameFrame& frame) override;
    void HandleUDPData(GameServerClient& connection, const GameFrame& datagram) override;
    void HandleConnectionLost(GameServerClient& connection) override;
    void HandleGameMessage(std::uint16_t type, Span payload, bool isUDP);

    // --- State ---
    GameServerClient& LoginClient() { return *loginClient; }
    GameServerClient& GameClient() { return *gameClient; }
    bool GameClientConnected() const override { return gameClient && gameClient->Connected(); }
    // The open session's number; 0 while none is open.
    std::uint64_t OpenSession() const { return sessionOpen ? sessionSerial : 0; }
    bool SessionStillOpen(std::uint64_t session) const {
        return session != 0 && OpenSession() == session;
    }
    // True while a session is open; otherwise logs the dropped message.
    bool ForOpenSession(const char* message) const;

    std::string LoginHost;
    int LoginPort = 0;
    std::string News;
    Kelm::FreeRideMeta FreeRide;
    // Riders and friends on the free ride, as last announced (raises "FreeRideMeta").
    int FreeRideUsers = 0;
    int FreeRideFriends = 0;
    bool InFreeRide = false;
    std::string UDPTicket;
    int JoinEventID = 0;
    std::shared_ptr<Kelm::OnlineEvent> MyOnlineEvent;
    std::optional<Kelm::OnlineQuitStats> MyQuitStats;
    std::vector<int> enteredEventIds;
    // The world's side of rider-moving messages: from Awake, the world the hub lives with.
    std::shared_ptr<OnlineWorldHandlers> worldHandlers = std::make_shared<OnlineWorldHandlers>();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct SplineExchange {
        std::string json;
        std::function<void()> onMatched;
        std::string checksum;
        Bytes gzip;
        bool packed = false;
    };
    using Handler = void (GameServerClientUtility::*)(Span);
    static const std::map<GameMessage, Handler>& Handlers();

    // Each handler takes the payload of its message.
    void HandlePlayerData(Span payload);
    void HandleSavePlayer(Span payload);
    void HandleSavePlayerError(Span payload);
    void HandleNotice(Span payload);
    void HandleEvents(Span payload);
    void HandleEventEntries(Span payload);
    void HandleEnterEvent(Span payload);
    void HandleJoinEvent(Span payload);
    void HandlePurchase(Span payload);
    void HandleAddItem(Span payload);
    void HandleRemoveItem(Span payload);
    void HandleSetKredos(Span payload);
    void HandleFreeRideMeta(Span payload);
    void HandleNews(Span payload);
    void HandleFriends(Span payload);
    void HandleLoadRemoteAssets(Span payload);
    void HandleJoinServer(Span payload);
    void HandleUDPTicket(Span payload);
    void HandleSplineMatch(Span payload);
    void HandleStartSlot(Span payload);
    void HandleSessionResult(Span payload);
    void HandleEventFinished(Span payload);
    void HandleChatMessage(Span payload);
    void HandleThumbsUp(Span payload);
    void HandleTPRequest(Span payload);
    void HandleAddFriend(Span payload);
    void HandleRemoveFriend(Span payload);
    void HandleQuitStats(Span payload);
    void HandlePing(Span payload);
    void HandleSortie(Span payload);
    // The rider-moving messages, passed on to the world side while their session is open.
    void HandleJoinRoom(Span payload);
    void HandleAddPlayer(Span payload);
    void HandleRemovePlayer(Span payload);
    void HandleRiderState(Span payload);
    void HandleReading(Span payload);
    void HandlePlayerSplineUpdate(Span payload);
    void HandleSplineData(Span payload);
    void HandleTransform(Span payload);
    void HandleWeatherConditions(Span payload);
    void HandleRollout(Span payload);
    void HandleStartRamp(Span payload);
    void HandlePlayersTotal(Span payload);

    // The profile of a PlayerData, SavePlayer or AddPlayer payload; none (with the notice)
    // when its JSON cannot be read.
    std::shared_ptr<Kelm::OnlinePlayer> ReadProfile(Span payload);
    // The profile read becomes the player's own, and the event is raised.
    void ReplaceOwnProfile(Span payload, const char* eventName);

    void CloseSession();
    void ForgetUDPTicket();
    // After the game connection is up: the login connection goes and the game server is
    // logged in and joined with `joinServer`.
    void JoinGameServer(Bytes joinServer);
    // A connect that cannot start fails, as any connect does, from a later frame.
    static Engine::Routine ReportConnectFailure(std::function<void(bool)> callback);
    void StartNextSplineExchange();
    void SendGame(GameMessage type, Span payload = {});
    void SendLoginServer(GameMessage type, Span payload = {});
    PlayerDialogs* Dialogs() const;
    void ShowStartMenu(const std::string& menu) const;

    static inline Engine::Handle<GameServerClientUtility> instance;
    std::unique_ptr<GameServerClient> loginClient;
    std::unique_ptr<GameServerClient> gameClient;
    std::shared_ptr<WorldOnlineLink> worldLink;
    std::map<GameMessage, std::vector<Listener>> listeners;
    std::map<std::string, std::function<void()>> eventListeners;
    std::uint64_t sessionSerial = 0;
    bool sessionOpen = false;
    std::deque<SplineExchange> splineExchanges;
};
