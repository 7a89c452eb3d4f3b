#include "engine/Services/Json.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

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

// The byte offset of the first bracket that opens a level deeper than maxDepth, if any.
// Brackets inside strings do not count; malformed text is left to the parser.
std::optional<std::size_t> FindTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return i;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// "line L, column C (byte B)" of a byte offset, counted from 1.
std::string Position(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return fmt::format("line {}, column {} (byte {})", line, offset - lineStart + 1, offset + 1);
}

// The kind of a parse error in the parser's own words, without the input it quotes: the
// message is "[id] parse error at line L, column C: <kind>; last read: '<input>'...", and
// everything before "; last read" is fixed text.
std::string ParseErrorKind(const nlohmann::json::parse_error& error) {
    std::string_view message = error.what();
    const std::size_t start = message.find(": ");
    if (start == std::string_view::npos) {
        return "syntax error";
    }
    message.remove_prefix(start + 2);
    return std::string(message.substr(0, message.find("; last read")));
}

template <typename Node>
Result<Node> ParseBounded(std::string_view text) {
    if (const auto deep = FindTooDeep(text, Json::MaxDepth)) {
        return Result<Node>::Failure(
            fmt::format("not valid JSON at {}: nested deeper than {} levels", Position(text, *deep),
                        Json::MaxDepth));
    }
    try {
        return Result<Node>::Success(Node::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::parse_error& error) {
        // The parser counts the offending character itself from 1.
        const std::size_t offset = error.byte > 0 ? error.byte - 1 : 0;
        return Result<Node>::Failure(
            fmt::format("not valid JSON at {}: {}", Position(text, offset), ParseErrorKind(error)));
    } catch (const nlohmann::json::out_of_range&) {
        return Result<Node>::Failure("not valid JSON: a number is out of range");
    } catch (const nlohmann::json::exception&) {
        return Result<Node>::Failure("not valid JSON");
    }
}

}  // namespace

std::string Json::Dump(const JsonNode& node, JsonFloatStyle style) {
    std::string out;
    DumpInto(node, style, out);
    return out;
}

Result<JsonNode> Json::Parse(std::string_view text) {
    return ParseBounded<JsonNode>(text);
}

Result<nlohmann::json> Json::ParseUnordered(std::string_view text) {
    return ParseBounded<nlohmann::json>(text);
}

}  // namespace Engine
