// Compressed data files and downloads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/Services/Gzip.h"

// Input that decompresses within 1 << 20 (1048576) must survive being compressed and decompressed
// again unchanged; refused input simply ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto text = Engine::Gzip::Decompress(bytes, 1 << 20);
    if (text &&
        Engine::Gzip::Decompress(Engine::Gzip::Compress(text.Value())).Value() != text.Value()) {
        std::abort();
    }
    return 0;
}
