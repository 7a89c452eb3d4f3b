#pragma once

#include <asio/ip/tcp.hpp>

// A session's TCP link can sit idle for minutes (menus, a rider without a trainer), so silence
// alone says nothing. When the other machine vanishes (power, network) no close ever arrives,
// though: the system's probes find that out and end the link as a read error, so the server
// drops the rider and the client shows "Disconnected" instead of both waiting forever.
namespace TcpKeepAlive {

// Idle time before the first probe, the time between probes, and unanswered probes that end
// the link: a dead peer is noticed after about 30 s.
inline constexpr int IdleSeconds = 15;
inline constexpr int ProbeIntervalSeconds = 5;
inline constexpr int ProbeCount = 3;

// Turns probing on for a connected socket; an option the system refuses is left as it was.
void Enable(asio::ip::tcp::socket& socket);

}  // namespace TcpKeepAlive
