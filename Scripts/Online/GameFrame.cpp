/*
 * Builds and reads the game messages in three layouts: a TCP frame is type, length and payload; a
 * client datagram is ticket, type and payload; a server datagram is type and payload.
 * FrameSplitter recovers TCP frames from a stream cut at arbitrary points. Feed it with Append,
 * then call Next until it returns nothing. Both work on one buffer, where start marks the first
 * byte not yet framed.
 */
#include "Scripts/Online/GameFrame.h"

#include <algorithm>

Bytes GameFraming::TcpFrame(GameMessage type, std::span<const std::uint8_t> payload) {
    // A stream has no message boundaries, so the length goes in front. Type 5 with 3 payload bytes
    // starts 00 05 00 00 00 03.
    Bytes frame = ByteTools::Combine({ByteTools::IntTo2Bytes(static_cast<int>(type)),
                                      ByteTools::IntTo4Bytes(static_cast<int>(payload.size()))});
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

Bytes GameFraming::ClientDatagram(std::string_view ticket, GameMessage type,
                                  std::span<const std::uint8_t> payload) {
    // The ticket is cut or zero-padded to TicketSize, which puts the type at a fixed offset for
    // ReadClientDatagram.
    Bytes datagram = ByteTools::Combine({ByteTools::StringToBytes(ticket, TicketSize),
                                         ByteTools::IntTo2Bytes(static_cast<int>(type))});
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    return datagram;
}

Bytes GameFraming::ServerDatagram(GameMessage type, std::span<const std::uint8_t> payload) {
    Bytes datagram = ByteTools::IntTo2Bytes(static_cast<int>(type));
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    return datagram;
}

std::optional<GameFrame> GameFraming::ReadServerDatagram(std::span<const std::uint8_t> datagram) {
    // Two bytes are enough: a message may have an empty payload.
    if (datagram.size() < 2) {
        return std::nullopt;
    }
    GameFrame frame;
    frame.type = static_cast<std::uint16_t>(ByteTools::BytesToInt(datagram.first(2)));
    frame.payload.assign(datagram.begin() + 2, datagram.end());
    return frame;
}

std::optional<GameFraming::ClientDatagramParts> GameFraming::ReadClientDatagram(
    std::span<const std::uint8_t> datagram) {
    if (datagram.size() < TicketSize + 2) {
        return std::nullopt;
    }
    ClientDatagramParts parts;
    // Takes the whole fixed-size field, including any zero padding.
    parts.ticket.assign(datagram.begin(), datagram.begin() + TicketSize);
    parts.frame.type =
        static_cast<std::uint16_t>(ByteTools::BytesToInt(datagram.subspan(TicketSize, 2)));
    parts.frame.payload.assign(datagram.begin() + TicketSize + 2, datagram.end());
    return parts;
}

void FrameSplitter::Append(std::span<const std::uint8_t> bytes) {
    if (Failed()) {
        return;
    }
    // Drop what was framed already before the buffer grows again.
    if (start > 0 && start >= buffer.size() / 2) {
        // Waiting until at least half the buffer is used up limits how often the remaining bytes
        // are moved.
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start));
        start = 0;
    }
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

std::optional<GameFrame> FrameSplitter::Next() {
    if (Failed() || Buffered() < GameFraming::HeaderSize) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> header(buffer.data() + start, GameFraming::HeaderSize);
    const std::int64_t length = ByteTools::BytesToInt(header.subspan(2, 4));
    // The length is signed here, so FF FF FF FF reads as -1. It must be checked before the cast to
    // size_t below, which would turn it into a huge size.
    if (length < 0 || length > GameFraming::MaxPayload) {
        failure = "A frame announces a payload of " + std::to_string(length) +
                  " bytes; the stream cannot be framed any further";
        buffer.clear();
        start = 0;
        return std::nullopt;
    }
    const std::size_t size = GameFraming::HeaderSize + static_cast<std::size_t>(length);
    // start has not moved, so the same header is read again once more bytes have been appended.
    if (Buffered() < size) {
        return std::nullopt;
    }
    GameFrame frame;
    frame.type = static_cast<std::uint16_t>(ByteTools::BytesToInt(header.first(2)));
    const auto begin = buffer.begin() + static_cast<std::ptrdiff_t>(start);
    frame.payload.assign(begin + GameFraming::HeaderSize,
                         begin + static_cast<std::ptrdiff_t>(size));
    // Only the position advances, by header plus payload; the used bytes stay until the buffer is
    // cleared here or trimmed in Append.
    start += size;
    if (start == buffer.size()) {
        buffer.clear();
        start = 0;
    }
    return frame;
}
