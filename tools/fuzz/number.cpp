// Typed numbers, and number patterns that may come from layouts: the first byte splits the
// input into a pattern and a number text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Services/NumberFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = data[0] < all.size() ? data[0] : all.size();
    const std::string_view pattern = all.substr(0, cut);
    const std::string_view number = all.substr(cut);
    double real = 0.0;
    std::int64_t whole = 0;
    int small = 0;
    float single = 0.0f;
    Engine::NumberFormat::TryParseInt(number, small);
    Engine::NumberFormat::TryParseFloat(number, single);
    if (Engine::NumberFormat::TryParseInt64(number, whole)) {
        Engine::NumberFormat::Format(whole, pattern);
    }
    if (Engine::NumberFormat::TryParseDouble(number, real)) {
        Engine::NumberFormat::Format(real, pattern);
        Engine::NumberFormat::JsonNumber(real);
    }
    return 0;
}
