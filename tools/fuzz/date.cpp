// Date text in records: whatever reads is written back as the same date.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Services/DateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto date = Engine::DateTime::ParseIso(text)) {
        auto again = Engine::DateTime::ParseIso(date->ToIsoString());
        if (!again || again->Ticks() != date->Ticks() || again->Kind() != date->Kind()) {
            std::abort();
        }
    }
    return 0;
}
