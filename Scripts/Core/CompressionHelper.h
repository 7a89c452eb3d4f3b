#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace Kelm {

// The text compressor on a thread-pool worker. The work touches only its own text or bytes.
class CompressionHelper {
public:
    static Engine::Task<std::vector<std::uint8_t>> GzipCompressAsync(std::string text);
    // The task carries the decompression failure when the bytes are not a gzip stream.
    static Engine::Task<std::string> GzipDecompressAsync(std::vector<std::uint8_t> bytes);

    // The callback runs with the result when it is done: on the main thread (next frame)
    // when called from it, else on the worker. A failure is raised there instead (on the
    // main thread it is logged by the dispatcher) and the callback is not called.
    static void GzipCompress(std::string text,
                             std::function<void(std::vector<std::uint8_t>)> callback);
    static void GzipDecompress(std::vector<std::uint8_t> bytes,
                               std::function<void(std::string)> callback);
};

}  // namespace Kelm
