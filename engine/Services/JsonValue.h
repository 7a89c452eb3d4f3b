/*
 * Converts C++ values to and from JSON nodes through specialisations picked by type at compile
 * time. Lists, maps and optionals call the specialisation of their element type, so nested types
 * resolve by recursion, and the number types share the helpers in JsonDetail. On a misfit the
 * reader that finds it calls Mismatch on the context, which logs and counts it, and returns false.
 * Lists and maps drop such an element and still return true, so a caller that needs to know
 * whether everything fitted must also look at the context's problem count.
 */
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Services/DateTime.h"
#include "engine/Services/JsonReadContext.h"
#include "engine/Services/NumberFormat.h"

namespace Engine {

// A free property value of a record: whole numbers and fractions stay apart through a
// write and read (5 comes back as an int64, 0.5 and 5.0 as doubles).
using PropValue = std::variant<std::string, bool, std::int64_t, double>;
using JsonProps = std::map<std::string, PropValue>;

// How one C++ type is written to and read from a JSON node. Read returns false (after
// reporting through the context) and leaves the value as it was when the node does not fit.
// Specialised below for the value types records use; mapped records are in JsonFields.h.
template <typename T, typename Enable = void>
struct JsonValue;

namespace JsonDetail {

// Floats are stored as the double nearest to their shortest text, so that writing the tree
// gives that shortest text (0.1f is written 0.1, not 0.100000001).
inline double FloatAsShortDouble(float value) {
    // Widening 0.1f directly would give 0.10000000149011612. Going through the float's own
    // shortest text "0.1" gives the double 0.1 instead, which prints as 0.1 again.
    const std::string text = NumberFormat::RoundTrip(value);
    double result = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

// Non-finite numbers have no JSON form; they are written as these texts and read back.
inline void WriteReal(double value, JsonNode& node) {
    // The library would dump a non-finite double as null, which ReadReal refuses, so such a value
    // is stored as a string node instead.
    if (std::isfinite(value)) {
        node = value;
    } else {
        node = NumberFormat::RoundTrip(value);
    }
}

// Reports nothing itself: each caller knows which type it expected and words the mismatch. The
// value is assigned just before a true return, so a failure leaves it alone.
inline bool ReadReal(const JsonNode& node, double& value) {
    if (node.is_number()) {
        // Whole-number nodes pass too, so 5 fits a fractional field. Beyond 2^53 the conversion
        // rounds to the nearest double.
        value = node.get<double>();
        return true;
    }
    if (node.is_string()) {
        const auto& text = node.get_ref<const std::string&>();
        // The texts must match exactly what NumberFormat writes. Other strings, "nan" or "1.5"
        // among them, are refused.
        if (text == "NaN") {
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        if (text == "Infinity" || text == "-Infinity") {
            value = text[0] == '-' ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity();
            return true;
        }
    }
    return false;
}

// Reads any of the library's three number kinds into I, provided the value is whole and within I's
// range. Like ReadReal it leaves reporting to the caller and touches the value on success alone.
template <typename I>
bool ReadInteger(const JsonNode& node, I& value) {
    using Limits = std::numeric_limits<I>;
    // This test has to come first, because is_number_integer is also true for unsigned nodes. Read
    // as int64, a number above 9223372036854775807 would turn negative.
    if (node.is_number_unsigned()) {
        const auto v = node.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(Limits::max())) {
            return false;
        }
        value = static_cast<I>(v);
        return true;
    }
    // Parsed negative numbers arrive here, and so do positive ones that code assigned from a
    // signed type, so both bounds are checked.
    if (node.is_number_integer()) {
        const auto v = node.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<I>) {
            // The sign is tested before the cast. For a 64-bit unsigned I, -1 would cast to
            // exactly the maximum and pass the second test.
            if (v < 0 || static_cast<std::uint64_t>(v) > Limits::max()) {
                return false;
            }
        } else {
            if (v < static_cast<std::int64_t>(Limits::min()) ||
                v > static_cast<std::int64_t>(Limits::max())) {
                return false;
            }
        }
        value = static_cast<I>(v);
        return true;
    }
    if (node.is_number_float()) {
        // A whole number written with a point ("5.0") still fits a whole-number field.
        const double v = node.get<double>();
        // The upper bound is 2 to the number of value bits, exclusive: 2147483648 for a 32-bit
        // signed type. Comparing with the maximum itself would fail for int64, whose maximum
        // rounds up to 2^63 as a double and would let an overflowing cast through. NaN fails the
        // trunc comparison, and the infinities fail a bound.
        if (std::trunc(v) != v || v < static_cast<double>(Limits::min()) ||
            v >= std::ldexp(1.0, Limits::digits)) {
            return false;
        }
        value = static_cast<I>(v);
        return true;
    }
    return false;
}

}  // namespace JsonDetail

template <>
struct JsonValue<bool> {
    static void Write(bool value, JsonNode& node) { node = value; }
    static bool Read(const JsonNode& node, bool& value, JsonReadContext& context) {
        // Numbers and texts are not converted, so 0, 1 and "true" are all mismatches.
        if (!node.is_boolean()) {
            context.Mismatch("a boolean", node);
            return false;
        }
        value = node.get<bool>();
        return true;
    }
};

template <typename I>
struct JsonValue<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void Write(I value, JsonNode& node) { node = value; }
    static bool Read(const JsonNode& node, I& value, JsonReadContext& context) {
        if (!JsonDetail::ReadInteger(node, value)) {
            context.Mismatch("a whole number in range", node);
            return false;
        }
        return true;
    }
};

template <>
struct JsonValue<float> {
    static void Write(float value, JsonNode& node) {
        // Finite values take the short-text route. The others have no digits to shorten and go to
        // WriteReal, which stores their names.
        if (std::isfinite(value)) {
            node = JsonDetail::FloatAsShortDouble(value);
        } else {
            JsonDetail::WriteReal(value, node);
        }
    }
    static bool Read(const JsonNode& node, float& value, JsonReadContext& context) {
        double v = 0.0;
        // A finite double beyond the float maximum, such as 1e39, is refused because casting it to
        // float is undefined. Infinity is let through on purpose, since a float can hold it.
        if (!JsonDetail::ReadReal(node, v) ||
            (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())) {
            context.Mismatch("a single-precision number", node);
            return false;
        }
        value = static_cast<float>(v);
        return true;
    }
};

template <>
struct JsonValue<double> {
    static void Write(double value, JsonNode& node) { JsonDetail::WriteReal(value, node); }
    static bool Read(const JsonNode& node, double& value, JsonReadContext& context) {
        if (!JsonDetail::ReadReal(node, value)) {
            context.Mismatch("a number", node);
            return false;
        }
        return true;
    }
};

template <>
struct JsonValue<std::string> {
    static void Write(const std::string& value, JsonNode& node) { node = value; }
    // null (an absent text) reads as the empty text.
    static bool Read(const JsonNode& node, std::string& value, JsonReadContext& context) {
        if (node.is_null()) {
            value.clear();
            return true;
        }
        // Numbers and booleans are not turned into text: 5 in a text field is a mismatch, and the
        // field keeps its value.
        if (!node.is_string()) {
            context.Mismatch("a text", node);
            return false;
        }
        value = node.get<std::string>();
        return true;
    }
};

// Enumerations are stored as their integer values, never as names.
template <typename E>
struct JsonValue<E, std::enable_if_t<std::is_enum_v<E>>> {
    using Underlying = std::underlying_type_t<E>;
    static void Write(E value, JsonNode& node) { node = static_cast<Underlying>(value); }
    static bool Read(const JsonNode& node, E& value, JsonReadContext& context) {
        Underlying raw{};
        // The number is checked against the range of the underlying type, not against the list of
        // enumerators, so a number without a name is kept as it stands.
        if (!JsonDetail::ReadInteger(node, raw)) {
            context.Mismatch("an enumeration value", node);
            return false;
        }
        value = static_cast<E>(raw);
        return true;
    }
};

template <>
struct JsonValue<DateTime> {
    static void Write(const DateTime& value, JsonNode& node) { node = value.ToIsoString(); }
    static bool Read(const JsonNode& node, DateTime& value, JsonReadContext& context) {
        // A node that is no string and a string that ParseIso rejects end in the same report
        // below. The value is assigned after a successful parse, so a bad date leaves the old one
        // in place.
        if (node.is_string()) {
            if (auto parsed = DateTime::ParseIso(node.get_ref<const std::string&>())) {
                value = *parsed;
                return true;
            }
        }
        context.Mismatch("an ISO 8601 date", node);
        return false;
    }
};

template <>
struct JsonValue<PropValue> {
    static void Write(const PropValue& value, JsonNode& node) {
        // The alternative held decides the node's kind: an int64 5 becomes an integer node and a
        // double 5.0 a floating one, which is what lets Read tell them apart. Doubles go through
        // WriteReal because they may be non-finite.
        std::visit(
            [&node](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, double>) {
                    JsonDetail::WriteReal(v, node);
                } else {
                    node = v;
                }
            },
            value);
    }
    // The node's kind picks the alternative, whatever the value held before. Null is a mismatch
    // here, unlike for a plain text field, and so are arrays and objects.
    static bool Read(const JsonNode& node, PropValue& value, JsonReadContext& context) {
        if (node.is_string()) {
            value = node.get<std::string>();
        } else if (node.is_boolean()) {
            value = node.get<bool>();
        } else if (node.is_number_integer()) {
            std::int64_t whole = 0;
            // 18446744073709551615 is an integer node but exceeds the int64 maximum, so it is kept
            // as the nearest double instead of being refused.
            if (JsonDetail::ReadInteger(node, whole)) {
                value = whole;
            } else {
                value = node.get<double>();  // beyond the int64 range
            }
        } else if (node.is_number_float()) {
            value = node.get<double>();
        } else {
            context.Mismatch("a text, boolean or number", node);
            return false;
        }
        return true;
    }
};

// Elements that do not fit are skipped (and logged); the others are kept.
template <typename V>
struct JsonValue<std::vector<V>> {
    static void Write(const std::vector<V>& value, JsonNode& node) {
        // Set before the loop so that an empty list is written as [] and not left null.
        node = JsonNode::array();
        for (const auto& element : value) {
            JsonNode item;
            JsonValue<V>::Write(element, item);
            node.push_back(std::move(item));
        }
    }
    // null (an absent list) reads as an empty list.
    static bool Read(const JsonNode& node, std::vector<V>& value, JsonReadContext& context) {
        if (node.is_null()) {
            value.clear();
            return true;
        }
        if (!node.is_array()) {
            context.Mismatch("an array", node);
            return false;
        }
        // The list is replaced, not merged: old elements do not survive. Reading [1, "a", 3] into
        // whole numbers gives {1, 3}, so later elements move up, while the logged path still shows
        // the index in the JSON, [1].
        std::vector<V> result;
        result.reserve(node.size());
        for (std::size_t i = 0; i < node.size(); ++i) {
            JsonReadContext::Scope scope(context, i);
            V element{};
            if (JsonValue<V>::Read(node[i], element, context)) {
                result.push_back(std::move(element));
            }
        }
        value = std::move(result);
        return true;
    }
};

// Maps are objects keyed by the map's keys as text (whole-number keys in decimal).
template <typename K, typename V>
struct JsonValue<std::map<K, V>> {
    static_assert(std::is_same_v<K, std::string> || std::is_integral_v<K>,
                  "JSON maps need text or whole-number keys");

    static std::string KeyText(const K& key) {
        if constexpr (std::is_same_v<K, std::string>) {
            return key;
        } else {
            return std::to_string(key);
        }
    }
    static bool ParseKey(const std::string& text, K& key) {
        if constexpr (std::is_same_v<K, std::string>) {
            key = text;
            return true;
        } else {
            // The whole text must be the number. "12a" stops early, " 12" and "+12" do not start
            // with a digit or minus, and a number too large for K sets an error code.
            const auto result = std::from_chars(text.data(), text.data() + text.size(), key);
            return result.ec == std::errc() && result.ptr == text.data() + text.size();
        }
    }

    static void Write(const std::map<K, V>& value, JsonNode& node) {
        node = JsonNode::object();
        for (const auto& [key, element] : value) {
            // Indexing the node adds the key, and the element is written straight into its place.
            // Keys follow the map's order, so whole-number keys 2 and 10 come out numerically, not
            // as sorted text.
            JsonValue<V>::Write(element, node[KeyText(key)]);
        }
    }
    static bool Read(const JsonNode& node, std::map<K, V>& value, JsonReadContext& context) {
        if (node.is_null()) {
            value.clear();
            return true;
        }
        if (!node.is_object()) {
            context.Mismatch("an object", node);
            return false;
        }
        std::map<K, V> result;
        for (const auto& [text, item] : node.items()) {
            JsonReadContext::Scope scope(context, text);
            K key{};
            if (!ParseKey(text, key)) {
                // The key is wrapped in a node so that the report shows the offending key and not
                // its value. The remaining entries are still read.
                context.Mismatch("a whole-number key", JsonNode(text));
                continue;
            }
            V element{};
            if (JsonValue<V>::Read(item, element, context)) {
                // Different texts can give the same number, as "7" and "07" do; the later entry
                // then replaces the earlier one.
                result[std::move(key)] = std::move(element);
            }
        }
        value = std::move(result);
        return true;
    }
};

// An absent value is written as null and null reads as absent.
template <typename V>
struct JsonValue<std::optional<V>> {
    static void Write(const std::optional<V>& value, JsonNode& node) {
        if (value) {
            JsonValue<V>::Write(*value, node);
        } else {
            node = nullptr;
        }
    }
    static bool Read(const JsonNode& node, std::optional<V>& value, JsonReadContext& context) {
        // Null is handled before the element's own reader sees it. A text or record reader accepts
        // null, which would turn an absent value into a present, default one.
        if (node.is_null()) {
            value.reset();
            return true;
        }
        // Read into a fresh element, since the optional may hold nothing to read into. On failure
        // the optional keeps its value, or its absence.
        V element{};
        if (!JsonValue<V>::Read(node, element, context)) {
            return false;
        }
        value = std::move(element);
        return true;
    }
};

}  // namespace Engine
