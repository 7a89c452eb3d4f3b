/*
 * Runs one client's socket as a chain of asynchronous reads and a queue of writes. Each read feeds
 * the splitter, hands every complete frame to the owner's handler and then starts the next read.
 * Send queues frames, and one write at a time empties the queue. Every ending passes through
 * Close, which tells the owner once.
 */
#include "tools/gameserver/PeerConnection.h"

#include "Scripts/Online/TcpKeepAlive.h"

namespace GameServer {

PeerConnection::PeerConnection(asio::ip::tcp::socket socket, int id)
    : socket(std::move(socket)), id(id) {
    asio::error_code ignored;
    // The address is kept now because a closed socket can no longer be asked for it. The error
    // code overload avoids an exception when the client has already gone.
    address = this->socket.remote_endpoint(ignored).address();
    this->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    TcpKeepAlive::Enable(this->socket);
}

void PeerConnection::Start(FrameHandler frameHandler, ClosedHandler closedHandler) {
    onFrame = std::move(frameHandler);
    onClosed = std::move(closedHandler);
    Read();
}

void PeerConnection::Read() {
    socket.async_read_some(
        asio::buffer(buffer),
        [self = shared_from_this()](const asio::error_code& error, std::size_t count) {
            if (!self->open) {
                return;
            }
            if (error) {
                self->Close(error == asio::error::eof ? "closed by the client" : error.message());
                return;
            }
            self->splitter.Append(std::span(self->buffer).first(count));
            // One read can bring several frames or only part of one. The handler may close the
            // connection, so open is tested again before each frame.
            while (self->open) {
                auto frame = self->splitter.Next();
                if (!frame) {
                    break;
                }
                const auto now = std::chrono::steady_clock::now();
                // The count restarts with the first frame that comes a second or more after the
                // window began. Within one window the 200th frame is handled and the 201st closes
                // the connection.
                if (now - self->windowStart >= std::chrono::seconds(1)) {
                    self->windowStart = now;
                    self->framesInWindow = 0;
                }
                if (++self->framesInWindow > MaxFramesPerSecond) {
                    self->Close("more than " + std::to_string(MaxFramesPerSecond) +
                                " messages in one second");
                    return;
                }
                self->onFrame(*self, *frame);
            }
            if (self->splitter.Failed()) {
                self->Close(self->splitter.Failure());
                return;
            }
            if (self->open) {
                self->Read();
            }
        });
}

void PeerConnection::Send(GameMessage type, const Bytes& payload) {
    if (!open || closing) {
        return;
    }
    writes.push_back(GameFraming::TcpFrame(type, payload));
    // A size of 1 means no write was running. Otherwise the completion handler in Write sends this
    // frame later, since two overlapping async_write calls could mix their bytes.
    if (writes.size() == 1) {
        Write();
    }
}

void PeerConnection::Write() {
    asio::async_write(socket, asio::buffer(writes.front()),
                      [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                          if (error) {
                              self->writes.clear();
                              self->Close(error.message());
                              return;
                          }
                          // The frame is removed only now because the write reads from its memory.
                          // Adding to the end of a deque does not move the elements already in it.
                          self->writes.pop_front();
                          if (!self->writes.empty()) {
                              self->Write();
                          } else if (self->closing) {
                              self->Close("closed by the server");
                          }
                      });
}

bool PeerConnection::HoldWhileLoginPending(const GameFrame& frame) {
    if (!loginPending) {
        return false;
    }
    if (held.size() >= MaxHeldFrames) {
        Close("too many messages before the login was checked");
    } else {
        held.push_back(frame);
    }
    return true;
}

void PeerConnection::CloseAfterSending() {
    // From here Send drops new frames, so the queue can only shrink. If a write is running, its
    // handler closes the socket after the last frame.
    closing = true;
    if (writes.empty()) {
        Close("closed by the server");
    }
}

void PeerConnection::Close(const std::string& why) {
    if (!open) {
        return;
    }
    // Cleared before the handler runs, so a Close or Send called from within it returns at once.
    open = false;
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    if (onClosed) {
        auto handler = std::move(onClosed);
        onClosed = nullptr;
        handler(*this, why);
    }
    onFrame = nullptr;
}

}  // namespace GameServer
