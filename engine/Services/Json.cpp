#include "engine/Services/Json.h"

#include <cmath>

#include "engine/Services/NumberFormat.h"

namespace Engine {

namespace {

void DumpInto(const JsonNode& node, JsonFloatStyle style, std::string& out) {
    switch (node.type()) {
        case JsonNode::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, value] : node.items()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                out += JsonNode(key).dump(-1, ' ', false, JsonNode::error_handler_t::replace);
                out += ':';
                DumpInto(value, style, out);
            }
            out += '}';
            break;
        }
        case JsonNode::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& value : node) {
                if (!first) {
                    out += ',';
                }
                first = false;
                DumpInto(value, style, out);
            }
            out += ']';
            break;
        }
        case JsonNode::value_t::number_float: {
            const double value = node.get<double>();
            if (!std::isfinite(value)) {
                out += "null";  // JSON has no form for it; the value writers never store one
                break;
            }
            out += style == JsonFloatStyle::Single
                       ? NumberFormat::JsonNumber(static_cast<float>(value))
                       : NumberFormat::JsonNumber(value);
            break;
        }
        default:
            out += node.dump(-1, ' ', false, JsonNode::error_handler_t::replace);
            break;
    }
}

}  // namespace

std::string Json::Dump(const JsonNode& node, JsonFloatStyle style) {
    std::string out;
    DumpInto(node, style, out);
    return out;
}

Result<JsonNode> Json::Parse(std::string_view text) {
    try {
        return Result<JsonNode>::Success(JsonNode::parse(text.begin(), text.end()));
    } catch (const JsonNode::exception& error) {
        return Result<JsonNode>::Failure(error.what());
    }
}

}  // namespace Engine
