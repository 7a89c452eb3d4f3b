#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Core/Log.h"
#include "engine/Services/JsonValue.h"

namespace Engine {

template <typename T>
class JsonFields;

// A record type that lists its stored fields in a static Describe(JsonFields<T>&).
template <typename T>
concept JsonRecord = requires(JsonFields<T>& fields) {
    T::Describe(fields);
};

// The stored fields of a record type, in declaration order. A record declares them once:
//
//     static void Describe(Engine::JsonFields<Rider>& f) {
//         f.Base<DataItem>();              // the base class's fields come first
//         f.Add("firstName", &Rider::firstName);
//         f.Add("age", &Rider::age);
//     }
//
// Writing gives an object with exactly these keys in this order. Reading sets the fields
// whose keys are present, ignores unknown keys, leaves fields whose keys are missing at
// their current (constructor) values, and skips values of the wrong type with a warning.
template <typename T>
class JsonFields {
public:
    using Writer = std::function<void(const T&, JsonNode&)>;
    // Returns false when the value did not fit (after reporting it through the context).
    using Reader = std::function<bool(const JsonNode&, T&, JsonReadContext&)>;

    template <typename M>
    JsonFields& Add(std::string key, M T::*member) {
        return AddCustom(
            std::move(key),
            [member](const T& record, JsonNode& node) {
                JsonValue<M>::Write(record.*member, node);
            },
            [member](const JsonNode& node, T& record, JsonReadContext& context) {
                return JsonValue<M>::Read(node, record.*member, context);
            });
    }

    // A number the game can only use inside [min, max] (a divisor, a share, a rate): a
    // finite value outside is brought to the nearer bound, and one that is not finite keeps
    // the field's current value, each with a warning. Whole-number types only clamp.
    template <typename M>
    requires std::is_arithmetic_v<M> &&
        (!std::is_same_v<M, bool>)JsonFields& AddInRange(std::string key, M T::*member, M min,
                                                         M max) {
        return AddCustom(
            std::move(key),
            [member](const T& record, JsonNode& node) {
                JsonValue<M>::Write(record.*member, node);
            },
            [member, min, max](const JsonNode& node, T& record, JsonReadContext& context) {
                M value = record.*member;
                if (!JsonValue<M>::Read(node, value, context)) {
                    return false;
                }
                M kept = value;
                if constexpr (std::is_floating_point_v<M>) {
                    if (!std::isfinite(value)) {
                        kept = record.*member;
                    }
                }
                kept = std::clamp(kept, min, max);
                if (kept != value) {
                    context.Repaired(static_cast<double>(value), static_cast<double>(min),
                                     static_cast<double>(max), static_cast<double>(kept));
                }
                record.*member = kept;
                return true;
            });
    }

    // Adds every field of a mapped base class, in the base's own order.
    template <typename B>
    requires JsonRecord<B> && std::derived_from<T, B> JsonFields& Base() {
        for (const auto& field : JsonFields<B>::Get().fields) {
            Reader reader;
            if (field.read) {
                reader = [read = field.read](const JsonNode& node, T& record,
                                             JsonReadContext& context) {
                    return read(node, static_cast<B&>(record), context);
                };
            }
            AddCustom(
                field.key,
                [write = field.write](const T& record, JsonNode& node) {
                    write(static_cast<const B&>(record), node);
                },
                std::move(reader));
        }
        return *this;
    }

    // A key with hand-written conversion. An empty reader makes the key write-only (it is
    // ignored when read).
    JsonFields& AddCustom(std::string key, Writer write, Reader read = {}) {
        if (index.contains(key)) {
            Log::Error("JSON field \"{}\" is declared twice; the second is ignored", key);
            return *this;
        }
        index.emplace(key, fields.size());
        fields.push_back(Field{std::move(key), std::move(write), std::move(read)});
        return *this;
    }

    void Write(const T& record, JsonNode& node) const {
        node = JsonNode::object();
        for (const Field& field : fields) {
            field.write(record, node[field.key]);
        }
    }

    // Returns false (after reporting) when the node is not an object.
    bool Read(const JsonNode& node, T& record, JsonReadContext& context) const {
        if (!node.is_object()) {
            context.Mismatch("an object", node);
            return false;
        }
        for (const auto& [key, value] : node.items()) {
            const auto found = index.find(key);
            if (found == index.end() || !fields[found->second].read) {
                continue;
            }
            JsonReadContext::Scope scope(context, key);
            fields[found->second].read(value, record, context);
        }
        return true;
    }

    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const Field& field : fields) {
            keys.push_back(field.key);
        }
        return keys;
    }

    // The field table of T, described once on first use.
    static const JsonFields& Get() {
        static const JsonFields table = [] {
            JsonFields described;
            T::Describe(described);
            return described;
        }();
        return table;
    }

private:
    template <typename>
    friend class JsonFields;

    struct Field {
        std::string key;
        Writer write;
        Reader read;
    };
    std::vector<Field> fields;
    std::unordered_map<std::string, std::size_t> index;
};

// Nested records are objects; a nested record missing keys starts from its constructor's
// values, and null leaves the field as it was.
template <typename T>
requires JsonRecord<T>
struct JsonValue<T> {
    static void Write(const T& value, JsonNode& node) { JsonFields<T>::Get().Write(value, node); }
    static bool Read(const JsonNode& node, T& value, JsonReadContext& context) {
        if (node.is_null()) {
            return true;
        }
        T fresh{};
        if (!JsonFields<T>::Get().Read(node, fresh, context)) {
            return false;
        }
        value = std::move(fresh);
        return true;
    }
};

}  // namespace Engine
