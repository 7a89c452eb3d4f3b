#include "engine/Services/JsonReadContext.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/Core/Log.h"

namespace Engine {

namespace {

constexpr std::size_t ExcerptLength = 60;

std::string DumpScalar(const JsonNode& node) {
    if (node.is_string()) {
        // Only the start of a long text can be shown.
        const auto& text = node.get_ref<const std::string&>();
        return JsonNode(text.substr(0, ExcerptLength))
            .dump(-1, ' ', false, JsonNode::error_handler_t::replace);
    }
    return node.dump(-1, ' ', false, JsonNode::error_handler_t::replace);
}

// Writes the node's compact text until out holds more than ExcerptLength characters. Every
// level writes at least one bracket, so the walk never goes deeper than the excerpt is long,
// however deep the value.
void AppendExcerpt(const JsonNode& node, std::string& out) {
    if (out.size() > ExcerptLength) {
        return;
    }
    if (node.is_object() || node.is_array()) {
        const bool object = node.is_object();
        out += object ? '{' : '[';
        bool first = true;
        for (const auto& [key, value] : node.items()) {
            if (out.size() > ExcerptLength) {
                return;
            }
            if (!first) {
                out += ',';
            }
            first = false;
            if (object) {
                out += DumpScalar(JsonNode(key)) + ':';
            }
            AppendExcerpt(value, out);
        }
        out += object ? '}' : ']';
        return;
    }
    out += DumpScalar(node);
}

}  // namespace

void JsonReadContext::Mismatch(std::string_view expected, const JsonNode& found) {
    ++problems;
    std::string shown;
    AppendExcerpt(found, shown);
    if (shown.size() > ExcerptLength) {
        shown = shown.substr(0, ExcerptLength - 3) + "...";
    }
    Log::Warning("JSON {}: expected {}, found {} {}; value skipped", path, expected,
                 found.type_name(), shown);
}

void JsonReadContext::Repaired(double found, double min, double max, double kept) const {
    Log::Warning("JSON {}: {} is outside {}..{}; using {}", path, found, min, max, kept);
}

JsonReadContext::Scope::Scope(JsonReadContext& context, std::string_view key)
    : context(context), length(context.path.size()) {
    context.path += '.';
    context.path += key;
}

JsonReadContext::Scope::Scope(JsonReadContext& context, std::size_t index)
    : context(context), length(context.path.size()) {
    fmt::format_to(std::back_inserter(context.path), "[{}]", index);
}

JsonReadContext::Scope::~Scope() {
    context.path.resize(length);
}

}  // namespace Engine
