// Images from content, painted kits and the web.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Services/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Png::Decode(std::span<const std::uint8_t>(data, size), 512);
    return 0;
}
