// Base64 text from records (painted kits) and the web service.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Services/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto bytes = Engine::Base64::Decode(text)) {
        if (Engine::Base64::Decode(Engine::Base64::Encode(*bytes)) != bytes) {
            std::abort();
        }
    }
    return 0;
}
