/*
 * Forwards TCP and UDP between loopback clients and a server port, dropping or delaying datagrams
 * only. The State constructor finds a port, queues the first accept and receive, then starts the
 * one thread that runs the handlers; these queue their own successors, which keeps the relay
 * going. A TCP connection becomes a Pipe kept alive by its pending handlers, while each UDP client
 * gets a Flow found by its endpoint. Both datagram directions meet in Deliver, where the seeded
 * generator picks their fate.
 */
#include "support/LossyRelay.h"

#include <array>
#include <asio.hpp>
#include <atomic>
#include <deque>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using asio::ip::tcp;
using asio::ip::udp;
using Bytes = std::vector<std::uint8_t>;

const asio::ip::address Loopback = asio::ip::make_address("127.0.0.1");

// One TCP connection passed through: bytes each way as they come; either end closing closes
// both.
struct Pipe : std::enable_shared_from_this<Pipe> {
    tcp::socket client;
    tcp::socket server;
    explicit Pipe(tcp::socket accepted)
        : client(std::move(accepted)), server(client.get_executor()) {}

    void Start(int serverPort) {
        server.async_connect({Loopback, static_cast<asio::ip::port_type>(serverPort)},
                             [self = shared_from_this()](const asio::error_code& error) {
                                 if (error) {
                                     self->Close();
                                     return;
                                 }
                                 // Two independent loops, one for each direction, start only once
                                 // the server side is connected.
                                 self->Pass(self->client, self->server);
                                 self->Pass(self->server, self->client);
                             });
    }

    void Pass(tcp::socket& from, tcp::socket& to) {
        auto buffer = std::make_shared<std::array<std::uint8_t, 16384>>();
        // The handler holds `self` because `from` and `to` refer to sockets inside this Pipe, and
        // holds the buffer because asio does not own the memory it fills.
        from.async_read_some(
            asio::buffer(*buffer), [self = shared_from_this(), &from, &to, buffer](
                                       const asio::error_code& error, std::size_t count) {
                if (error) {
                    self->Close();
                    return;
                }
                // async_write finishes only when all `count` bytes are out, and the next read
                // waits for it, so bytes keep their order and a slow receiver slows the sender.
                asio::async_write(
                    to, asio::buffer(buffer->data(), count),
                    [self, &from, &to, buffer](const asio::error_code& failed, std::size_t) {
                        if (failed) {
                            self->Close();
                            return;
                        }
                        self->Pass(from, to);
                    });
            });
    }

    // May run more than once: closing makes the other direction's pending operation fail, and its
    // handler calls this again. The errors of the repeated calls are ignored for that reason.
    void Close() {
        asio::error_code ignored;
        client.shutdown(tcp::socket::shutdown_both, ignored);
        server.shutdown(tcp::socket::shutdown_both, ignored);
        client.close(ignored);
        server.close(ignored);
    }
};

}  // namespace

struct LossyRelay::State {
    struct Held {
        Bytes bytes;
        int overtakersLeft = 0;
    };
    // The datagrams of one client: its own socket towards the server, so the server tells the
    // clients apart by their source as it would without the relay, and the datagram held back
    // in each direction.
    struct Flow {
        udp::socket upstream;
        udp::endpoint client;
        std::deque<Held> heldUp, heldDown;
        std::array<std::uint8_t, 65536> buffer{};
        Flow(asio::io_context& io, udp::endpoint from) : upstream(io), client(from) {}
    };

    // Declared before the sockets, which are built on it and must be destroyed before it.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    udp::socket front{io};
    std::array<std::uint8_t, 65536> frontBuffer{};
    // Filled in by each receive on `front`. One buffer and one sender are enough because the next
    // receive is queued only after FromClient has used them.
    udp::endpoint sender;
    std::map<udp::endpoint, std::shared_ptr<Flow>> flows;
    int serverPort = 0;
    int port = 0;
    Faults faults;
    std::mt19937_64 random;
    // Atomic because the relay's thread counts while a test reads; the flows and the generator are
    // touched by that thread alone once it runs.
    std::atomic<std::uint64_t> passed{0}, dropped{0}, reordered{0};
    std::thread thread;

    State(int target, Faults chosen) : serverPort(target), faults(chosen), random(chosen.seed) {
        // TCP and UDP on one port number, as the game server has them.
        for (int attempt = 0; attempt < 20 && !front.is_open(); ++attempt) {
            asio::error_code error;
            // Port 0 lets the system choose a free TCP port, and UDP then tries the same number.
            // If that is taken, `front` is closed, which sends the loop round for another number.
            acceptor = tcp::acceptor(io, {Loopback, 0});
            const auto chosenPort = acceptor.local_endpoint().port();
            front.open(udp::v4());
            front.bind({Loopback, chosenPort}, error);
            if (error)
                front.close();
            else
                port = chosenPort;
        }
        if (!front.is_open())
            throw std::runtime_error("the relay found no port free for both TCP and UDP");
        // Queued before the thread starts, since io.run() returns at once when it has no work.
        Accept();
        ReceiveFront();
        thread = std::thread([this] { io.run(); });
    }

    ~State() {
        // Stopping makes run() return, and the join must come before the members its handlers use
        // are destroyed.
        io.stop();
        thread.join();
    }

    void Accept() {
        acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
            if (error)
                return;
            std::make_shared<Pipe>(std::move(socket))->Start(serverPort);
            Accept();
        });
    }

    void ReceiveFront() {
        front.async_receive_from(
            asio::buffer(frontBuffer), sender,
            [this](const asio::error_code& error, std::size_t count) {
                if (error == asio::error::operation_aborted)
                    return;
                if (!error)
                    FromClient(Bytes(frontBuffer.begin(), frontBuffer.begin() + count));
                ReceiveFront();
            });
    }

    void FromClient(Bytes datagram) {
        std::shared_ptr<Flow>& flow = flows[sender];
        if (!flow) {
            flow = std::make_shared<Flow>(io, sender);
            asio::error_code error;
            // A connected UDP socket takes datagrams only from the server, so what arrives on it
            // belongs to this client.
            flow->upstream.connect({Loopback, static_cast<asio::ip::port_type>(serverPort)}, error);
            if (error)
                return;
            ReceiveUpstream(flow);
        }
        Deliver(flow->heldUp, std::move(datagram), [flow](const Bytes& bytes) {
            asio::error_code ignored;
            flow->upstream.send(asio::buffer(bytes), 0, ignored);
        });
    }

    void ReceiveUpstream(const std::shared_ptr<Flow>& flow) {
        flow->upstream.async_receive(asio::buffer(flow->buffer), [this, flow](
                                                                     const asio::error_code& error,
                                                                     std::size_t count) {
            // Only a cancelled receive ends the loop. Other errors, such as a refusal while the
            // server is not listening yet, skip one datagram and listening goes on.
            if (error == asio::error::operation_aborted)
                return;
            if (!error)
                Deliver(flow->heldDown, Bytes(flow->buffer.begin(), flow->buffer.begin() + count),
                        [this, flow](const Bytes& bytes) {
                            asio::error_code ignored;
                            front.send_to(asio::buffer(bytes), flow->client, 0, ignored);
                        });
            ReceiveUpstream(flow);
        });
    }

    // Drops the datagram, holds it back or sends it; a datagram held back goes once the
    // given number of later ones in its direction have gone.
    template <typename Send>
    void Deliver(std::deque<Held>& held, Bytes datagram, Send send) {
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        if (chance(random) < faults.drop) {
            ++dropped;
            return;
        }
        // Drawn only for datagrams that were not dropped: with both shares at 0.2, 0.8 * 0.2 = 16%
        // of all are held back.
        if (chance(random) < faults.reorder) {
            held.push_back({std::move(datagram), faults.overtakers});
            return;
        }
        send(datagram);
        ++passed;
        // Only datagrams sent straight on count as overtakers. With `overtakers` 2 and A held, B
        // brings A to 1 and C to 0, so the order is B, C, A. If traffic stops sooner, A stays
        // held.
        for (Held& waiting : held)
            --waiting.overtakersLeft;
        // Looking at the front is enough: all start with the same number and count down together,
        // so the oldest is due first.
        while (!held.empty() && held.front().overtakersLeft <= 0) {
            send(held.front().bytes);
            held.pop_front();
            ++passed;
            ++reordered;
        }
    }
};

LossyRelay::LossyRelay(int serverPort, Faults faults)
    : state(std::make_unique<State>(serverPort, faults)) {}

// Defined here, where State is complete, as unique_ptr needs to delete it.
LossyRelay::~LossyRelay() = default;

int LossyRelay::Port() const {
    return state->port;
}

LossyRelay::Counts LossyRelay::DatagramCounts() const {
    return {state->passed.load(), state->dropped.load(), state->reordered.load()};
}
