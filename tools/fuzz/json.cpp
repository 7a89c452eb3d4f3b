// JSON text as files, content and server replies deliver it: parsed, written and parsed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Services/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = Engine::Json::Parse(text);
    Engine::Json::ParseUnordered(text);
    if (!parsed) {
        return 0;
    }
    // What was read is written as JSON that reads back.
    const std::string written = Engine::Json::Dump(parsed.Value());
    if (!Engine::Json::Parse(written)) {
        std::abort();
    }
    Engine::JsonProps props;
    Engine::Json::ValueFromJson(parsed.Value(), props);
    return 0;
}
