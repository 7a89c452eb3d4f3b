#include "engine/Services/JsonReadContext.h"

#include <fmt/format.h>

#include "engine/Core/Log.h"

namespace Engine {

void JsonReadContext::Mismatch(std::string_view expected, const JsonNode& found) {
    ++problems;
    std::string shown =
        found.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (shown.size() > 60) {
        shown = shown.substr(0, 57) + "...";
    }
    Log::Warning("JSON {}: expected {}, found {} {}; value skipped", path, expected,
                 found.type_name(), shown);
}

JsonReadContext::Scope::Scope(JsonReadContext& context, std::string_view key)
    : context(context), length(context.path.size()) {
    context.path += '.';
    context.path += key;
}

JsonReadContext::Scope::Scope(JsonReadContext& context, std::size_t index)
    : context(context), length(context.path.size()) {
    context.path += fmt::format("[{}]", index);
}

JsonReadContext::Scope::~Scope() {
    context.path.resize(length);
}

}  // namespace Engine
