// A TCP byte stream from a game server, cut into frames at every split the input picks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Scripts/Online/GameFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the piece size, so frames straddle reads in every way.
    const std::size_t piece = data[0] % 64 + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    FrameSplitter splitter;
    std::size_t framed = 0;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        splitter.Append(stream.subspan(at, std::min(piece, stream.size() - at)));
        while (auto frame = splitter.Next()) {
            framed += GameFraming::HeaderSize + frame->payload.size();
            if (frame->payload.size() > static_cast<std::size_t>(GameFraming::MaxPayload)) {
                std::abort();
            }
        }
    }
    // Never more framed than arrived, and nothing kept after a refused header.
    if (framed + splitter.Buffered() > stream.size() ||
        (splitter.Failed() && splitter.Buffered())) {
        std::abort();
    }
    GameFraming::ReadServerDatagram(stream);
    GameFraming::ReadClientDatagram(stream);
    return 0;
}
