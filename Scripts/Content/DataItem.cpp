#include "Scripts/Content/DataItem.h"

#include <cmath>

#include "engine/Services/AsciiText.h"
#include "engine/Services/NumberFormat.h"

namespace Kelm {

namespace {

// The result is a view into the caller's characters, so it must not outlive them. For " 12 " first
// is 1 and last is 2, giving a length of 2; blank text gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Shared end of the converters for null, arrays, objects and text that does not parse. Being
// noreturn, it lets them finish without a return value.
[[noreturn]] void NotConvertible() {
    throw std::invalid_argument("Input string was not in a correct format.");
}

// Whole-number conversion of a fraction: to the nearest integer, halves to even.
std::int64_t RoundToEven(double value) {
    // The limit is 2 to the 63rd, one past the largest 64-bit integer, so the upper bound is
    // excluded while the lower one is allowed. Casting a value outside this range, or NaN, would
    // be undefined.
    if (!std::isfinite(value) || value >= 9.2233720368547758e18 || value < -9.2233720368547758e18) {
        throw std::overflow_error("Value was either too large or too small.");
    }
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace

void DataItem::Describe(Engine::JsonFields<DataItem>& f) {
    f.Add("readOnly", &DataItem::readOnly);
    f.Add("disabled", &DataItem::disabled);
    f.AddCustom(
        "props",
        [](const DataItem& item, Engine::JsonNode& node) {
            // Starting from an object makes an empty map come out as an empty object rather than
            // null.
            node = Engine::JsonNode::object();
            for (const auto& [key, value] : item.props) {
                node[key] = value;
            }
        },
        [](const Engine::JsonNode& node, DataItem& item, Engine::JsonReadContext& context) {
            if (node.is_null()) {
                item.props.clear();
                return true;
            }
            // A value of the wrong shape is refused before the clear below, so the record keeps
            // the properties it had.
            if (!node.is_object()) {
                context.Mismatch("an object", node);
                return false;
            }
            // Without the clear, keys missing from the JSON would survive from the record's
            // earlier state.
            item.props.clear();
            for (const auto& [key, value] : node.items()) {
                item.props[key] = value;
            }
            return true;
        });
}

Engine::JsonNode DataItem::Get(const std::string& key) const {
    // A lookup with find leaves the map unchanged when the key is missing.
    auto found = props.find(key);
    return found == props.end() ? Engine::JsonNode() : found->second;
}

std::string DataItem::StoredTypeName(const Engine::JsonNode& value) {
    if (value.is_string()) {
        return "String";
    }
    if (value.is_boolean()) {
        return "Boolean";
    }
    // Tested before the general integer case, so that a value too large for a signed 64-bit
    // integer is not labelled Int64.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
        return "UInt64";
    }
    if (value.is_number_integer()) {
        return "Int64";
    }
    if (value.is_number_float()) {
        return "Double";
    }
    if (value.is_array()) {
        return "JArray";
    }
    if (value.is_object()) {
        return "JObject";
    }
    return "Object";
}

bool DataItem::ToBool(const Engine::JsonNode& value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        // Any nonzero number is true, fractions such as 0.5 included.
        return value.get<double>() != 0.0;
    }
    if (value.is_string()) {
        // Only the two words are accepted, in any letter case and with blanks around them; the
        // text "1" throws although the number 1 is true.
        const std::string_view text = Trimmed(value.get_ref<const std::string&>());
        if (Engine::AsciiText::EqualsIgnoringCase(text, "true")) {
            return true;
        }
        if (Engine::AsciiText::EqualsIgnoringCase(text, "false")) {
            return false;
        }
        throw std::invalid_argument("String was not recognized as a valid Boolean.");
    }
    NotConvertible();
}

std::int64_t DataItem::ToInt64(const Engine::JsonNode& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number_unsigned()) {
        const auto whole = value.get<std::uint64_t>();
        // The check precedes the signed cast, which would turn a larger value negative.
        if (whole > static_cast<std::uint64_t>(INT64_MAX)) {
            throw std::overflow_error("Value was either too large or too small.");
        }
        return static_cast<std::int64_t>(whole);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        return RoundToEven(value.get<double>());
    }
    if (value.is_string()) {
        std::int64_t whole = 0;
        if (Engine::NumberFormat::TryParseInt64(Trimmed(value.get_ref<const std::string&>()),
                                                whole)) {
            return whole;
        }
    }
    NotConvertible();
}

double DataItem::ToDouble(const Engine::JsonNode& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0 : 0.0;
    }
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        double real = 0.0;
        if (Engine::NumberFormat::TryParseDouble(Trimmed(value.get_ref<const std::string&>()),
                                                 real)) {
            return real;
        }
    }
    NotConvertible();
}

std::string DataItem::ToText(const Engine::JsonNode& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "True" : "False";
    }
    // Covers signed and unsigned values, so integers keep all their digits instead of passing
    // through a double.
    if (value.is_number_integer()) {
        return value.dump();
    }
    if (value.is_number_float()) {
        return Engine::NumberFormat::RoundTrip(value.get<double>());
    }
    NotConvertible();
}

}  // namespace Kelm
