#include "engine/Services/Json.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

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

// Builds an ordered tree from the parser's events as nlohmann's own builder does, but keeps
// an object's members in a plain list until the object closes: the ordered map holds its
// keys const, so every time it grew it copied whole subtrees instead of moving them. Same
// tree, same errors (a repeated key keeps its first place and its last value).
class OrderedTreeBuilder {
public:
    using String = JsonNode::string_t;

    explicit OrderedTreeBuilder(JsonNode& root) : root(root) {}

    bool null() { return Add(JsonNode(nullptr)); }
    bool boolean(bool value) { return Add(JsonNode(value)); }
    bool number_integer(JsonNode::number_integer_t value) { return Add(JsonNode(value)); }
    bool number_unsigned(JsonNode::number_unsigned_t value) { return Add(JsonNode(value)); }
    bool number_float(JsonNode::number_float_t value, const String&) {
        return Add(JsonNode(value));
    }
    bool string(String& value) { return Add(JsonNode(std::move(value))); }
    bool binary(JsonNode::binary_t& value) { return Add(JsonNode::binary(std::move(value))); }
    bool start_object(std::size_t) {
        frames.push_back(Frame{true, {}, {}, {}});
        return true;
    }
    bool key(String& name) {
        frames.back().key = std::move(name);
        return true;
    }
    bool end_object() {
        Frame frame = std::move(frames.back());
        frames.pop_back();
        JsonNode node(JsonNode::value_t::object);
        auto& members = *node.get_ptr<JsonNode::object_t*>();
        members.reserve(frame.members.size());
        for (auto& [name, value] : frame.members) {
            if (auto found = members.find(name); found != members.end())
                found->second = std::move(value);
            else
                members.emplace_back(std::move(name), std::move(value));
        }
        return Add(std::move(node));
    }
    bool start_array(std::size_t) {
        frames.push_back(Frame{false, JsonNode(JsonNode::value_t::array), {}, {}});
        return true;
    }
    bool end_array() {
        JsonNode node = std::move(frames.back().array);
        frames.pop_back();
        return Add(std::move(node));
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    struct Frame {
        bool object;
        JsonNode array;
        std::vector<std::pair<String, JsonNode>> members;
        String key;
    };

    bool Add(JsonNode&& value) {
        if (frames.empty()) {
            root = std::move(value);
        } else if (Frame& top = frames.back(); top.object) {
            top.members.emplace_back(std::move(top.key), std::move(value));
        } else {
            top.array.get_ptr<JsonNode::array_t*>()->push_back(std::move(value));
        }
        return true;
    }

    JsonNode& root;
    std::vector<Frame> frames;
};

template <typename Node>
Node ParseTree(std::string_view text) {
    if constexpr (std::is_same_v<Node, JsonNode>) {
        JsonNode root;
        OrderedTreeBuilder builder(root);
        JsonNode::sax_parse(text.begin(), text.end(), &builder);
        return root;
    } else {
        return Node::parse(text.begin(), text.end());
    }
}

template <typename Node>
Result<Node> ParseBounded(std::string_view text) {
    if (const auto deep = FindTooDeep(text, Json::MaxDepth)) {
        return Result<Node>::Failure(
            fmt::format("not valid JSON at {}: nested deeper than {} levels", Position(text, *deep),
                        Json::MaxDepth));
    }
    try {
        return Result<Node>::Success(ParseTree<Node>(text));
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
