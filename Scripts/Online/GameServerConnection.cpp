// The game-server connection of GameServerClient; the web requests are in GameServerClient.cpp.
#include "Scripts/Online/GameServerClient.h"
#include "Scripts/Online/GameServerLink.h"

GameServerClient::GameServerClient(GameServerListener& listener) : listener(listener) {}

GameServerClient::~GameServerClient() = default;

void GameServerClient::Connect(const std::string& host, int port,
                               std::function<void(bool)> callback, double timeoutSeconds) {
    Disconnect();
    disconnectedByChoice = false;
    Engine::Log::Info("Connecting to {}:{}...", host, port);
    connectCallback = std::move(callback);
    link = std::make_unique<GameServerLink>(++generation, host, port, timeoutSeconds);
}

void GameServerClient::Disconnect() {
    disconnectedByChoice = true;
    // Joins both readers: nothing of the old link runs after this.
    link.reset();
    connectCallback = nullptr;
}

bool GameServerClient::Connected() const {
    return link && link->Connected();
}

void GameServerClient::SendGameMessage(GameMessage type, std::span<const std::uint8_t> payload) {
    if (type != GameMessage::Ping) {
        Engine::Log::Info("Sending {} byte(s) of game message '{}'", payload.size(),
                          GameMessageLabel(static_cast<std::uint16_t>(type)));
    }
    if (link) {
        link->SendTcp(GameFraming::TcpFrame(type, payload));
    }
}

void GameServerClient::SendUDPGameMessage(GameMessage type, std::span<const std::uint8_t> payload) {
    if (udpTicket.empty()) {
        Engine::Log::Error("Can not send a UDP game message without a ticket.");
        return;
    }
    if (link) {
        link->SendUdp(GameFraming::ClientDatagram(udpTicket, type, payload));
    }
}

void GameServerClient::ReportConnect() {
    if (!connectCallback) {
        return;
    }
    const auto outcome = link->Outcome();
    if (outcome == GameServerLink::ConnectOutcome::Pending) {
        return;
    }
    if (outcome == GameServerLink::ConnectOutcome::TimedOut) {
        Engine::Log::Error("Connection timed out.");
    }
    auto callback = std::move(connectCallback);
    connectCallback = nullptr;
    const bool success = outcome == GameServerLink::ConnectOutcome::Connected;
    callback(success);
    if (success) {
        Engine::Log::Info("Connected successfully.");
    }
}

bool GameServerClient::HandleInbox(const std::vector<GameFrame>& inbox, InboxHandler handler,
                                   std::uint64_t current) {
    for (const GameFrame& frame : inbox) {
        try {
            (listener.*handler)(*this, frame);
        } catch (const std::exception& error) {
            Engine::Log::Error("Handling game message '{}' failed: {}",
                               GameMessageLabel(frame.type), error.what());
        }
        if (!link || generation != current) {
            return false;  // the handler disconnected or connected anew
        }
    }
    return true;
}

void GameServerClient::UpdateReadByFrame() {
    if (!link) {
        return;
    }
    // A handler may connect or disconnect: each step checks that the link it started with
    // is still the current one.
    const std::uint64_t current = generation;
    for (const std::string& line : link->TakeNotes()) {
        Engine::Log::Error("{}", line);
    }
    ReportConnect();
    if (!link || generation != current) {
        return;
    }
    const bool lostBefore = link->Lost();
    if (!HandleInbox(link->TakeTcpInbox(), &GameServerListener::HandleData, current) ||
        !HandleInbox(link->TakeUdpInbox(), &GameServerListener::HandleUDPData, current)) {
        return;
    }
    // Reported once: the link is dropped, so a later pump has nothing more to say about it.
    // Frames that arrived before the loss were handled above.
    if (lostBefore && !disconnectedByChoice) {
        for (const std::string& line : link->TakeNotes()) {
            Engine::Log::Error("{}", line);
        }
        link.reset();
        listener.HandleConnectionLost(*this);
    }
}
