/*
 * Serves each connection through a stream whose socket calls wait only until a deadline. The
 * server makes one stream per accepted socket, and its clock starts then. Each byte moved pushes
 * the deadline out a little, so a large transfer at a fair pace can finish while a trickle runs
 * out of time. When the deadline passes, read and write return -1 and the HTTP library gives up
 * the request.
 */
#include "tools/webservice/GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace WebService {

namespace {

using Clock = std::chrono::steady_clock;

// Leaves an empty ip and port 0 if the socket call fails. The storage type has room for both IPv4
// and IPv6, and ports are turned from network to host order.
void Address(socket_t sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                         : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    ip.clear();
    port = 0;
    if (got != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// A connection whose reads and writes each end by a deadline that grows with the bytes
// moved, however the client paces them.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, std::chrono::milliseconds timeout)
        : sock(sock), timeout(timeout), start(Clock::now()) {}

    bool is_readable() const override { return Wait(POLLIN, ReadDeadline()); }
    bool is_writable() const override { return Wait(POLLOUT, WriteDeadline()); }

    ssize_t read(char* ptr, size_t size) override {
        if (!Wait(POLLIN, ReadDeadline()))
            return -1;
        // May return fewer bytes than asked for. A 0 means the client has closed its side, and
        // neither that nor an error earns more time.
        const ssize_t got = recv(sock, ptr, size, 0);
        if (got > 0)
            bytesRead += static_cast<std::size_t>(got);
        return got;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT, WriteDeadline()))
            return -1;
        // MSG_NOSIGNAL makes a write to a closed connection return an error; without it SIGPIPE
        // could end the whole process.
        const ssize_t sent = send(sock, ptr, size, MSG_NOSIGNAL);
        if (sent > 0)
            bytesWritten += static_cast<std::size_t>(sent);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(sock, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(sock, false, ip, port);
    }
    socket_t socket() const override { return sock; }

private:
    // Counted from the start of the connection, not from the last byte. With a timeout of 10 s,
    // 1048576 bytes earn 16000 ms, so the deadline is 26 s after the start.
    Clock::time_point Allowance(std::size_t bytes) const {
        return start + timeout +
               std::chrono::milliseconds(bytes * 1000 / GuardedServer::MinBytesPerSecond);
    }
    Clock::time_point ReadDeadline() const { return Allowance(bytesRead); }
    // The reply gets its own allowance once the request is in.
    Clock::time_point WriteDeadline() const {
        return Allowance(bytesRead + bytesWritten) + timeout;
    }

    // True means the socket is ready or has an error or hang-up, which the following recv or send
    // then reports. A signal only restarts the wait, and the time left is worked out anew each
    // round, so interruptions do not extend the deadline.
    bool Wait(short events, Clock::time_point deadline) const {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd ready{sock, events, 0};
            // Waits at most a minute per round, which keeps the value within poll's int; the loop
            // covers longer deadlines.
            const int got =
                poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000 * 60)));
            if (got > 0)
                return true;
            if (got < 0 && errno != EINTR)
                return false;
        }
    }

    socket_t sock;
    std::chrono::milliseconds timeout;
    Clock::time_point start;
    std::size_t bytesRead = 0;
    std::size_t bytesWritten = 0;
};

}  // namespace

bool GuardedServer::process_and_close_socket(socket_t sock) {
    DeadlineStream stream(sock, requestTimeout);
    bool closed = false;
    // The true asks the library to close after this request, so one deadline covers one request.
    // The stream does not own the socket, which is closed here after its last use.
    const bool served = process_request(stream, true, closed, nullptr);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

}  // namespace WebService
