// Markup in labels, and text from players and servers escaped into it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/UI/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::RichText::Parse(text);
    // Escaped text is shown exactly as given.
    if (Engine::RichText::Strip(Engine::RichText::Escape(text)) != text) {
        std::abort();
    }
    return 0;
}
