#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Scripts/Online/ByteTools.h"
#include "Scripts/Online/GameMessage.h"

// One message as it travels: its type and its payload.
struct GameFrame {
    std::uint16_t type = 0;
    Bytes payload;

    GameMessage Message() const { return static_cast<GameMessage>(type); }
};

// The wire layouts around a payload. A TCP frame is type (2 bytes), payload length (4 bytes,
// signed) and payload; a datagram from a client is the 6-character UDP ticket, type and
// payload; a datagram from the server is type and payload.
class GameFraming {
public:
    static constexpr std::size_t HeaderSize = 6;
    static constexpr std::size_t TicketSize = 6;
    // No payload of the protocol comes near this; a longer one closes the connection.
    static constexpr std::int64_t MaxPayload = 16 * 1024 * 1024;

    static Bytes TcpFrame(GameMessage type, std::span<const std::uint8_t> payload);
    static Bytes ClientDatagram(std::string_view ticket, GameMessage type,
                                std::span<const std::uint8_t> payload);
    static Bytes ServerDatagram(GameMessage type, std::span<const std::uint8_t> payload);

    // A server's datagram split into type and payload; none when shorter than its type.
    static std::optional<GameFrame> ReadServerDatagram(std::span<const std::uint8_t> datagram);
    // A client's datagram split into ticket, type and payload; none when too short.
    struct ClientDatagramParts {
        std::string ticket;
        GameFrame frame;
    };
    static std::optional<ClientDatagramParts> ReadClientDatagram(
        std::span<const std::uint8_t> datagram);
};

// Cuts a TCP byte stream, arriving in pieces of any size, into whole frames. A frame's
// length is checked before anything of its payload is kept: a negative length or one above
// MaxPayload leaves the stream unframeable, and the splitter refuses everything after it.
class FrameSplitter {
public:
    // Appends bytes received from the stream.
    void Append(std::span<const std::uint8_t> bytes);
    // The next whole frame, if one is buffered. After a bad header it returns none and
    // Failed() is true.
    std::optional<GameFrame> Next();
    bool Failed() const { return !failure.empty(); }
    const std::string& Failure() const { return failure; }
    std::size_t Buffered() const { return buffer.size() - start; }

private:
    Bytes buffer;
    std::size_t start = 0;
    std::string failure;
};
