/*
 * Turns on the system's keep-alive probes for one socket and gives that socket its own probe
 * timing.
 */
#include "Scripts/Online/TcpKeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

namespace TcpKeepAlive {

void Enable(asio::ip::tcp::socket& socket) {
    using Idle = asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPIDLE>;
    using Interval = asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPINTVL>;
    using Count = asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPCNT>;
    asio::error_code ignored;
    socket.set_option(asio::socket_base::keep_alive(true), ignored);
    // Without these three the system-wide values apply; Linux by default waits two hours before
    // the first probe.
    socket.set_option(Idle(IdleSeconds), ignored);
    socket.set_option(Interval(ProbeIntervalSeconds), ignored);
    socket.set_option(Count(ProbeCount), ignored);
}

}  // namespace TcpKeepAlive
