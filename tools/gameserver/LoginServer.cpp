/*
 * Accepts TCP clients, has their login checked, and then answers requests about profile, events
 * and purchases from the shared storage. Each accepted socket becomes a PeerConnection whose
 * frames all arrive in Handle, which starts the login, holds or drops what comes too early, and
 * dispatches the rest. Profiles are loaded from storage for each request and saved back after a
 * change, so no copy is kept here between messages. An accepted login first sends the welcome
 * messages and then replays the held frames through Handle.
 */
#include "tools/gameserver/LoginServer.h"

#include <set>

#include "engine/Core/Log.h"
#include "engine/Services/Json.h"

namespace GameServer {

namespace M = GameMessages;

namespace {

// The keys of a profile the server owns: a SavePlayer may repeat them unchanged, never change
// them.
const std::set<std::string> OwnedKeys = {
    "id",       "xp",        "kredos",  "medalsGold", "medalsSilver",  "medalsBronze",
    "category", "inventory", "friends", "Rank",       "CategoryLetter"};
// The keys a player may edit.
const std::set<std::string> EditableKeys = {"rider", "bio",        "clantag",           "kit",
                                            "ttKit", "discipline", "anaerobicThreshold"};
constexpr std::size_t MaxBio = 500;
constexpr std::size_t MaxClantag = 8;

}  // namespace

LoginServer::LoginServer(ServerSetup& setup, const asio::ip::tcp::endpoint& where)
    : setup(setup),
      acceptor(setup.io, where),
      accounts(setup.io, setup.checks, setup.keys, "Login"),
      shop(KitShop::Load(setup.contentDir)) {
    // Accepting starts last, when the accounts and the shop that the handlers use have been built.
    Accept();
}

void LoginServer::Stop() {
    asio::error_code ignored;
    // Closing the acceptor completes the pending accept with an error, and its handler then
    // returns without accepting again. Connections already accepted are not closed here.
    acceptor.close(ignored);
}

void LoginServer::Accept() {
    acceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (error) {
            return;  // closed
        }
        // This pointer ends with the handler. The connection lives on through the shared pointer
        // that its own pending read and write operations hold.
        auto peer = std::make_shared<PeerConnection>(std::move(socket), nextId++);
        peer->Start([this](PeerConnection& p, const GameFrame& frame) { Handle(p, frame); },
                    [this](PeerConnection& p, const std::string& why) {
                        Engine::Log::Info("Login connection {} ended: {}", p.Id(), why);
                        accounts.Closed(p);
                    });
        Accept();
    });
}

// The first request for an unknown user creates the profile and saves it at once, so the starting
// kredos are granted once and later calls find the stored balance.
Kelm::OnlinePlayer LoginServer::ProfileOf(int userId) {
    if (auto stored = setup.storage.LoadProfile(userId)) {
        return *stored;
    }
    Kelm::OnlinePlayer profile;
    profile.id = userId;
    profile.kredos = setup.startKredos;
    setup.storage.SaveProfile(profile);
    return profile;
}

void LoginServer::ReplayHeld(PeerConnection& peer) {
    // TakeHeld empties the queue before the first frame is handled. A replayed frame can close the
    // connection, and the frames after it are then dropped.
    for (const GameFrame& frame : peer.TakeHeld()) {
        if (!peer.Open()) {
            return;
        }
        Handle(peer, frame);
    }
}

void LoginServer::Welcome(PeerConnection& peer) {
    const Kelm::OnlinePlayer profile = ProfileOf(peer.userId);
    peer.Send(GameMessage::PlayerData, M::Json{Engine::Json::ToText(profile)}.Encode());
    peer.Send(GameMessage::Events, M::Json{Engine::Json::ToText(setup.storage.Events())}.Encode());
    peer.Send(GameMessage::EventEntries,
              M::Json{Engine::Json::ToText(setup.storage.EntriesOf(peer.userId))}.Encode());
    peer.Send(GameMessage::Friends, M::Json{Engine::Json::ToText(profile.friends)}.Encode());
    peer.Send(
        GameMessage::FreeRideMeta,
        M::FreeRideMeta{setup.gameHost, setup.gamePort, "RidersParadise", 0, 0, "[]"}.Encode());
    peer.Send(GameMessage::News, M::Text{"Welcome to online riding."}.Encode());
}

void LoginServer::Handle(PeerConnection& peer, const GameFrame& frame) {
    try {
        if (frame.Message() == GameMessage::Login) {
            const M::Login login = M::Login::Decode(frame.payload);
            auto shared = peer.shared_from_this();
            // The callback owns a share of the peer, so the reference it passes on is still valid
            // whenever the login check ends. Welcome comes before the replay, so the client has
            // its profile before the answers to its held requests.
            accounts.Login(shared, login, [this, shared] {
                Welcome(*shared);
                ReplayHeld(*shared);
            });
            return;
        }
        // Holding must come before the userId test below: during the check userId can still be 0,
        // and the frame would be dropped instead of kept.
        if (peer.HoldWhileLoginPending(frame)) {
            return;
        }
        if (peer.userId == 0) {
            return;  // nothing is answered before a checked login
        }
        switch (frame.Message()) {
            case GameMessage::SavePlayer:
                SavePlayer(peer, frame);
                break;
            case GameMessage::EnterEvent: {
                const int eventId = M::Id::Decode(frame.payload).value;
                const bool known = setup.storage.FindEvent(eventId).has_value();
                // The && keeps an unknown event from being toggled; the client then gets its id
                // back with both flags false. For a known event, a second request withdraws the
                // entry again.
                const bool entered = known && setup.storage.ToggleEntry(eventId, peer.userId);
                peer.Send(GameMessage::EnterEvent,
                          M::EnterEventAnswer{eventId, known, entered}.Encode());
                break;
            }
            case GameMessage::JoinEvent:
                JoinEvent(peer, M::Id::Decode(frame.payload).value);
                break;
            case GameMessage::Purchase:
                Purchase(peer, M::ItemId::Decode(frame.payload).itemId);
                break;
            default:
                break;  // Ping answers and messages meant for a game server
        }
    } catch (const PayloadTooShort& error) {
        peer.Close(std::string("malformed ") + GameMessageLabel(frame.type) + ": " + error.what());
    }
}

// The answer first, then the item and the new balance; a refusal comes with its notice.
void LoginServer::Purchase(PeerConnection& peer, const std::string& itemId) {
    // Buy changes this local copy, so a refused purchase leaves the stored profile as it was.
    Kelm::OnlinePlayer profile = ProfileOf(peer.userId);
    const KitShop::Outcome outcome = shop.Buy(profile, itemId);
    if (!outcome.bought) {
        peer.Send(GameMessage::Notice, M::Text{outcome.refusal}.Encode());
        peer.Send(GameMessage::Purchase, M::PurchaseAnswer{false}.Encode());
        return;
    }
    // The profile is stored before the client hears of success, so a confirmed item is already in
    // storage.
    setup.storage.SaveProfile(profile);
    Engine::Log::Info("User {} bought {}", peer.userId, itemId);
    peer.Send(GameMessage::Purchase, M::PurchaseAnswer{true}.Encode());
    peer.Send(GameMessage::AddItem, M::ItemId{itemId}.Encode());
    peer.Send(GameMessage::SetKredos, M::Id{profile.kredos}.Encode());
}

// Merges a player's edits into the stored profile, or refuses the save as a whole. The answer
// carries the profile as stored, so the client sees which of its values were taken.
void LoginServer::SavePlayer(PeerConnection& peer, const GameFrame& frame) {
    const M::Json json = M::Json::Decode(frame.payload);
    const auto parsed = Engine::Json::Parse(json.text);
    Kelm::OnlinePlayer stored = ProfileOf(peer.userId);
    const Engine::JsonNode current = Engine::Json::ToJson(stored);
    bool refused = !parsed || !parsed.Value().is_object();
    if (!refused) {
        for (const auto& [key, value] : parsed.Value().items()) {
            // With 500 kredos stored, a sent value of 500 passes, while 501 refuses the whole
            // save, including a valid new bio in the same message. An owned key that the stored
            // profile's JSON lacks is refused too.
            if (OwnedKeys.contains(key) && (!current.contains(key) || current[key] != value)) {
                refused = true;
            }
        }
    }
    Kelm::OnlinePlayer edited = stored;
    if (!refused) {
        // Starting from the stored values means that editable keys the client left out keep their
        // old content. Keys in neither set are skipped without refusing the save.
        Engine::JsonNode merged = current;
        for (const auto& [key, value] : parsed.Value().items()) {
            if (EditableKeys.contains(key)) {
                merged[key] = value;
            }
        }
        // The merged JSON must still convert to a profile, which catches values of the wrong type.
        // The limits are inclusive: a clantag of size 8 passes and one of size 9 is refused.
        refused = !Engine::Json::FromJson(merged, edited, "saved profile") ||
                  edited.bio.size() > MaxBio || edited.clantag.size() > MaxClantag;
    }
    if (refused) {
        peer.Send(GameMessage::SavePlayerError, {});
        return;
    }
    edited.id = peer.userId;
    setup.storage.SaveProfile(edited);
    peer.Send(GameMessage::SavePlayer, M::Json{Engine::Json::ToText(edited)}.Encode());
}

void LoginServer::JoinEvent(PeerConnection& peer, int eventId) {
    auto event = setup.storage.FindEvent(eventId);
    if (!event) {
        peer.Send(GameMessage::JoinEvent, M::JoinEventAnswer{0, false, "{}"}.Encode());
        return;
    }
    // The address is filled into this copy of the event only; the calendar entry in storage is not
    // changed.
    event->Server = Kelm::OnlineServer{setup.gameHost, setup.gamePort, 0};
    peer.Send(GameMessage::JoinEvent,
              M::JoinEventAnswer{0, true, Engine::Json::ToText(*event)}.Encode());
}

}  // namespace GameServer
