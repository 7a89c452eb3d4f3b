#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Scripts/Online/GameFrame.h"

// One connect of a game-server connection: its TCP stream and its UDP socket, each owned by
// a reader thread of its own that alone touches it, and the two inboxes those readers fill.
// Everything the main thread reads of it is an atomic or is taken out of a locked inbox, so
// no state is shared unguarded. Destroying it closes both sockets and joins both readers.
class GameServerLink {
public:
    // How a connect ended, as the main thread collects it.
    enum class ConnectOutcome { Pending, Connected, TimedOut, Failed };

    GameServerLink(std::uint64_t generation, std::string host, int port, double timeoutSeconds);
    ~GameServerLink();
    GameServerLink(const GameServerLink&) = delete;
    GameServerLink& operator=(const GameServerLink&) = delete;

    std::uint64_t Generation() const { return generation; }
    ConnectOutcome Outcome() const { return outcome.load(); }
    bool Connected() const { return connected.load(); }
    bool Lost() const { return lost.load(); }

    // Queues one whole frame or datagram for writing; nothing is written before the connect.
    void SendTcp(Bytes frame);
    void SendUdp(Bytes datagram);

    // Takes out what the readers queued, in arrival order, without holding a lock afterwards.
    std::vector<GameFrame> TakeTcpInbox();
    std::vector<GameFrame> TakeUdpInbox();
    // The lines the readers want logged (never a payload), taken out for the main thread.
    std::vector<std::string> TakeNotes();

private:
    struct Sockets;

    void RunTcp();
    void RunUdp();
    void ReceiveUdp();
    void ReadTcp();
    void WriteTcp();
    void Note(std::string line);

    const std::uint64_t generation;
    const std::string host;
    const int port;
    const double timeoutSeconds;
    std::unique_ptr<Sockets> sockets;
    std::atomic<ConnectOutcome> outcome{ConnectOutcome::Pending};
    std::atomic<bool> connected{false};
    std::atomic<bool> lost{false};

    std::mutex tcpInboxLock;
    std::vector<GameFrame> tcpInbox;
    std::mutex udpInboxLock;
    std::vector<GameFrame> udpInbox;
    std::mutex notesLock;
    std::vector<std::string> notes;

    std::thread tcpReader;
    std::thread udpReader;
};
