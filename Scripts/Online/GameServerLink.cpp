/*
 * Runs one connect attempt and the traffic that follows it on two threads. The TCP thread arms a
 * deadline, resolves, connects, then hands the server's address to the UDP thread and starts
 * reading; until that hand-over the UDP thread only waits. ReadTcp and ReceiveUdp each start
 * themselves again after a read, and queue whole frames in their inboxes. Sends travel the other
 * way, as work posted to the thread that owns the socket. The main thread polls the outcome and
 * the lost flag and empties the inboxes and notes.
 */
#include "Scripts/Online/GameServerLink.h"

#include "Scripts/Online/TcpKeepAlive.h"

#include <array>
#include <asio.hpp>
#include <chrono>
#include <deque>

using asio::ip::tcp;
using asio::ip::udp;

// Each socket lives in an I/O context of its own, run by its reader thread alone: the main
// thread only posts work to it, so no socket is ever touched by two threads.
struct GameServerLink::Sockets {
    // The contexts come first because members are destroyed in reverse order: the sockets,
    // resolver, timer and work guard below all refer to a context and have to go before it.
    asio::io_context tcpContext;
    asio::io_context udpContext;
    tcp::resolver resolver{tcpContext};
    tcp::socket tcpSocket{tcpContext};
    asio::steady_timer deadline{tcpContext};
    udp::socket udpSocket{udpContext};
    udp::endpoint server;  // where datagrams go, and the only source they are taken from
    udp::endpoint sender;  // the source of the datagram being received
    // The front entry is the frame being written; the ones behind it wait.
    std::deque<Bytes> tcpWrites;
    // The size does not limit a frame, as the splitter joins pieces across reads: 2500 bytes take
    // at least three reads. A datagram comes in one piece, so the UDP buffer is larger than the
    // biggest UDP payload.
    std::array<std::uint8_t, 1024> tcpBuffer{};
    std::array<std::uint8_t, 65536> udpBuffer{};
    FrameSplitter splitter;
    // Keep the UDP reader's context running until the TCP side has connected it.
    asio::executor_work_guard<asio::io_context::executor_type> udpWork =
        asio::make_work_guard(udpContext);
};

GameServerLink::GameServerLink(std::uint64_t generation, std::string host, int port,
                               double timeoutSeconds)
    : generation(generation),
      host(std::move(host)),
      port(port),
      timeoutSeconds(timeoutSeconds),
      sockets(std::make_unique<Sockets>()) {
    // The threads start in the body, once every member they use has been built.
    tcpReader = std::thread([this] { RunTcp(); });
    udpReader = std::thread([this] { RunUdp(); });
}

GameServerLink::~GameServerLink() {
    // The raw pointer stays valid because the sockets are freed only after the joins below. Work
    // posted before a reader has reached run() waits in the context and is carried out then.
    asio::post(sockets->tcpContext, [s = sockets.get()] {
        asio::error_code ignored;
        s->resolver.cancel();
        s->deadline.cancel();
        // Closing makes a pending read or write finish with operation_aborted, which ReadTcp does
        // not log.
        s->tcpSocket.close(ignored);
    });
    asio::post(sockets->udpContext, [s = sockets.get()] {
        asio::error_code ignored;
        s->udpSocket.close(ignored);
        // With the guard gone and the pending receive aborted, the UDP context has no work left
        // and its run() returns.
        s->udpWork.reset();
    });
    // Handlers capture `this`, so both threads must have ended before any member is destroyed.
    tcpReader.join();
    udpReader.join();
}

void GameServerLink::Note(std::string line) {
    std::lock_guard lock(notesLock);
    notes.push_back(std::move(line));
}

std::vector<std::string> GameServerLink::TakeNotes() {
    std::vector<std::string> taken;
    std::lock_guard lock(notesLock);
    // Swapping with an empty vector keeps the lock for a moment only, however many lines have
    // gathered.
    taken.swap(notes);
    return taken;
}

std::vector<GameFrame> GameServerLink::TakeTcpInbox() {
    std::vector<GameFrame> taken;
    std::lock_guard lock(tcpInboxLock);
    taken.swap(tcpInbox);
    return taken;
}

std::vector<GameFrame> GameServerLink::TakeUdpInbox() {
    std::vector<GameFrame> taken;
    std::lock_guard lock(udpInboxLock);
    taken.swap(udpInbox);
    return taken;
}

void GameServerLink::SendTcp(Bytes frame) {
    asio::post(sockets->tcpContext, [this, frame = std::move(frame)]() mutable {
        Sockets& s = *sockets;
        // A frame that gets here before the connect or after a loss is dropped, not kept for
        // later.
        if (!connected.load()) {
            return;
        }
        s.tcpWrites.push_back(std::move(frame));
        // If A and B are posted in a row, A makes the size 1 and starts writing; B makes it 2 and
        // waits until A's handler has removed A.
        if (s.tcpWrites.size() == 1) {
            WriteTcp();  // otherwise the write in flight starts the next one
        }
    });
}

// Frames go out whole, one write at a time, in the order they were sent.
void GameServerLink::WriteTcp() {
    Sockets& s = *sockets;
    // The write refers to the bytes of the front entry without copying them, so that entry must
    // stay until the handler runs. Adding to the back of a deque does not move it.
    asio::async_write(s.tcpSocket, asio::buffer(s.tcpWrites.front()),
                      [this](const asio::error_code& error, std::size_t) {
                          Sockets& s = *sockets;
                          if (error) {
                              s.tcpWrites.clear();  // a broken link shows up through the reader
                              return;
                          }
                          s.tcpWrites.pop_front();
                          if (!s.tcpWrites.empty()) {
                              WriteTcp();
                          }
                      });
}

void GameServerLink::ReadTcp() {
    Sockets& s = *sockets;
    s.tcpSocket.async_read_some(
        asio::buffer(s.tcpBuffer), [this](const asio::error_code& error, std::size_t count) {
            Sockets& s = *sockets;
            if (error) {
                // An abort comes from closing the socket here and eof is an orderly close by the
                // server; neither is logged, but both still mark the link as lost.
                if (error != asio::error::operation_aborted && error != asio::error::eof) {
                    Note("IO error occurred: " + error.message());
                }
                connected = false;
                lost = true;
                return;
            }
            s.splitter.Append(std::span(s.tcpBuffer).first(count));
            std::vector<GameFrame> framed;
            // One read may complete several frames or none; the start of an unfinished frame stays
            // in the splitter for the next read.
            while (auto frame = s.splitter.Next()) {
                framed.push_back(std::move(*frame));
            }
            // Frames are queued before `lost` can be set below. UpdateReadByFrame reads Lost()
            // before it takes the inboxes, so on seeing a loss it still handles what came first.
            if (!framed.empty()) {
                std::lock_guard lock(tcpInboxLock);
                for (GameFrame& frame : framed) {
                    tcpInbox.push_back(std::move(frame));
                }
            }
            if (s.splitter.Failed()) {
                Note("Closing the connection: " + s.splitter.Failure());
                asio::error_code ignored;
                s.tcpSocket.close(ignored);
                connected = false;
                lost = true;
                return;
            }
            // The next read starts only after the buffer has been emptied, since all reads share
            // it.
            ReadTcp();
        });
}

void GameServerLink::SendUdp(Bytes datagram) {
    asio::post(sockets->udpContext, [this, datagram = std::move(datagram)]() mutable {
        Sockets& s = *sockets;
        // The socket opens only after the TCP connect, so an earlier datagram is dropped.
        if (!s.udpSocket.is_open()) {
            return;
        }
        // The handler's copy of the shared pointer keeps the bytes alive until the send has
        // finished. Send errors are ignored, as UDP promises no delivery.
        auto held = std::make_shared<Bytes>(std::move(datagram));
        s.udpSocket.async_send(asio::buffer(*held),
                               [held](const asio::error_code&, std::size_t) {});
    });
}

void GameServerLink::RunTcp() {
    Sockets& s = *sockets;
    // Converting from a double keeps fractions: 2.5 waits two and a half seconds, not two.
    s.deadline.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(timeoutSeconds)));
    s.deadline.async_wait([this](const asio::error_code& error) {
        // Cancelling the timer arrives here as an error. The outcome is checked too, because the
        // timer may have expired just before the connect finished.
        if (!error && outcome.load() == ConnectOutcome::Pending) {
            // Set before cancelling, so that the aborted resolve or connect finds the outcome
            // decided and does not turn it into Failed.
            outcome = ConnectOutcome::TimedOut;
            asio::error_code ignored;
            sockets->resolver.cancel();
            sockets->tcpSocket.close(ignored);
        }
    });
    s.resolver.async_resolve(
        host, std::to_string(port),
        [this](const asio::error_code& error, tcp::resolver::results_type results) {
            Sockets& s = *sockets;
            if (error) {
                if (outcome.load() == ConnectOutcome::Pending) {
                    Note("Connection failed: " + error.message());
                    outcome = ConnectOutcome::Failed;
                }
                // A timer left running would keep run() busy, and this thread alive, until the
                // deadline.
                s.deadline.cancel();
                return;
            }
            asio::async_connect(
                s.tcpSocket, results,
                [this](const asio::error_code& error, const tcp::endpoint& endpoint) {
                    Sockets& s = *sockets;
                    if (outcome.load() != ConnectOutcome::Pending) {
                        return;  // timed out meanwhile
                    }
                    s.deadline.cancel();
                    if (error) {
                        Note("Connection failed: " + error.message());
                        outcome = ConnectOutcome::Failed;
                        return;
                    }
                    asio::error_code ignored;
                    // Small frames go out at once instead of being gathered by the system. The
                    // link also works if the option is refused.
                    s.tcpSocket.set_option(tcp::no_delay(true), ignored);
                    TcpKeepAlive::Enable(s.tcpSocket);
                    // A host name may resolve to several addresses; this is the one that accepted
                    // the TCP connect, so both sockets reach the same machine.
                    const udp::endpoint server(endpoint.address(), endpoint.port());
                    // The UDP reader connects its socket to the same address and port.
                    asio::post(s.udpContext, [this, server] {
                        Sockets& s = *sockets;
                        asio::error_code failed;
                        s.server = server;
                        s.udpSocket.open(server.protocol(), failed);
                        if (!failed) {
                            s.udpSocket.connect(server, failed);
                        }
                        if (failed) {
                            Note("Socket error occurred: " + failed.message());
                            connected = false;
                            lost = true;
                            return;
                        }
                        ReceiveUdp();
                    });
                    // Set before the outcome, so that SendTcp already accepts frames when the main
                    // thread reads Connected.
                    connected = true;
                    outcome = ConnectOutcome::Connected;
                    ReadTcp();
                });
        });
    // Returns once no read, write or timer is pending, whether the connect failed or the link
    // ended.
    s.tcpContext.run();
    connected = false;
}

void GameServerLink::ReceiveUdp() {
    Sockets& s = *sockets;
    s.udpSocket.async_receive_from(
        asio::buffer(s.udpBuffer), s.sender,
        [this](const asio::error_code& error, std::size_t count) {
            Sockets& s = *sockets;
            // A receive may have succeeded just before the socket was closed; the second test
            // keeps it from starting another.
            if (error == asio::error::operation_aborted || !s.udpSocket.is_open()) {
                return;
            }
            if (error == asio::error::connection_refused) {
                // An ICMP "port unreachable" for an earlier datagram: the server's UDP side
                // is not there (yet); the link itself stands.
                ReceiveUdp();
                return;
            }
            if (error) {
                Note("Socket error occurred: " + error.message());
                asio::error_code ignored;
                s.udpSocket.close(ignored);
                connected = false;
                lost = true;
                return;
            }
            // The socket is connected, so the kernel already keeps other sources out; the
            // check stays for the case a platform does not.
            if (count > 0 && s.sender == s.server) {
                // A datagram that cannot be read, or whose type does not travel by UDP, is dropped
                // without a note and the link goes on.
                if (auto frame =
                        GameFraming::ReadServerDatagram(std::span(s.udpBuffer).first(count));
                    frame && TravelsByUdp(frame->type)) {
                    std::lock_guard lock(udpInboxLock);
                    udpInbox.push_back(std::move(*frame));
                }
            }
            ReceiveUdp();
        });
}

void GameServerLink::RunUdp() {
    sockets->udpContext.run();
}
