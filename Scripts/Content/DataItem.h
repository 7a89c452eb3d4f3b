#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "Scripts/Core/PropStore.h"
#include "engine/Services/Json.h"

namespace Kelm {

// A stored property that cannot be read as the asked type. The conversion failure is
// nested inside (std::rethrow_if_nested).
class InvalidConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The base of every record that the player owns and that is stored in a file.
class DataItem {
public:
    // False marks a draft that the player has not confirmed yet; never stored, so every
    // record read from a file or JSON is created.
    bool created = true;
    // Preset or computer-run content the player may not edit.
    bool readOnly = false;
    // Skipped by lists, pickers and the calendar.
    bool disabled = false;
    // Values without a field of their own. After a JSON round trip whole numbers are 64-bit
    // integers and fractions doubles, which is why reads go through GetAs.
    std::map<std::string, Engine::JsonNode> props;

    static void Describe(Engine::JsonFields<DataItem>& f);

    // The value under the key, or null.
    Engine::JsonNode Get(const std::string& key) const;
    // Floats are kept as the double of their shortest text (0.1f stays 0.1).
    template <typename V>
    void Set(const std::string& key, V value) {
        Engine::JsonNode node;
        if constexpr (std::is_same_v<std::decay_t<V>, float>) {
            Engine::JsonValue<float>::Write(value, node);
        } else if constexpr (std::is_enum_v<V>) {
            node = static_cast<std::underlying_type_t<V>>(value);
        } else {
            node = std::move(value);
        }
        props[key] = std::move(node);
    }
    void Remove(const std::string& key) { props.erase(key); }

    // The value converted to T: T's default for a missing key or null; numbers of other
    // widths and kinds, numeric text and booleans are converted. Throws
    // InvalidConversionError when the value does not convert.
    template <typename T>
    T GetAs(const std::string& key) const {
        auto found = props.find(key);
        if (found == props.end() || found->second.is_null()) {
            return T{};
        }
        try {
            if constexpr (std::is_enum_v<T>) {
                return static_cast<T>(Convert<std::underlying_type_t<T>>(found->second));
            } else {
                return Convert<T>(found->second);
            }
        } catch (const std::exception&) {
            std::throw_with_nested(InvalidConversionError(
                "Unable to convert property '" + key + "' from type " +
                StoredTypeName(found->second) + " to " + PropStore::TypeName<T>() + "."));
        }
    }

    // The .NET-style name of a stored value's type ("String", "Int64", "Double", ...).
    static std::string StoredTypeName(const Engine::JsonNode& value);

private:
    template <typename T>
    static T Convert(const Engine::JsonNode& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return ToBool(value);
        } else if constexpr (std::is_integral_v<T>) {
            const std::int64_t whole = ToInt64(value);
            if (whole < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (whole > 0 && static_cast<std::uint64_t>(whole) > std::numeric_limits<T>::max())) {
                throw std::overflow_error("Value was either too large or too small.");
            }
            return static_cast<T>(whole);
        } else if constexpr (std::is_same_v<T, float>) {
            const double real = ToDouble(value);
            if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max()) {
                throw std::overflow_error("Value was either too large or too small.");
            }
            return static_cast<float>(real);
        } else if constexpr (std::is_same_v<T, double>) {
            return ToDouble(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return ToText(value);
        } else {
            T result{};
            if (!Engine::Json::ValueFromJson(value, result)) {
                throw std::invalid_argument("The value does not have the asked form.");
            }
            return result;
        }
    }
    static bool ToBool(const Engine::JsonNode& value);
    static std::int64_t ToInt64(const Engine::JsonNode& value);
    static double ToDouble(const Engine::JsonNode& value);
    static std::string ToText(const Engine::JsonNode& value);
};

// A new value of the same type made by writing the source to JSON and reading it back:
// only what is stored is copied.
template <Engine::JsonRecord T>
T RoundTripCopy(const T& source) {
    T copy{};
    Engine::Json::FromJson(Engine::Json::ToJson(source), copy, "clone");
    return copy;
}

// A new record of the same type made by writing the source to JSON and reading it back;
// the id and the created flag, which JSON does not carry, are copied over.
template <Engine::JsonRecord T>
T CloneRecord(const T& source) {
    T copy = RoundTripCopy(source);
    if constexpr (requires { copy.id = source.id; }) {
        copy.id = source.id;
    }
    copy.created = source.created;
    return copy;
}

}  // namespace Kelm
