#pragma once

#include <string>
#include <string_view>

#include "engine/Services/JsonFields.h"
#include "engine/Services/JsonReadContext.h"
#include "engine/Services/JsonValue.h"
#include "engine/Services/Result.h"

namespace Engine {

// How fractional numbers are written as text. Both use the shortest round-trip digits and
// append ".0" to whole values; they differ only in where scientific notation starts:
// Double at 1e15, Single at 1e9 (for trees whose fractions all came from floats, as the
// spline record's do). Both use it below 0.0001.
enum class JsonFloatStyle { Double, Single };

// Records to and from JSON trees and compact JSON text.
class Json {
public:
    template <JsonRecord T>
    static JsonNode ToJson(const T& record) {
        JsonNode node;
        JsonFields<T>::Get().Write(record, node);
        return node;
    }

    // Reads the node into an existing record (see JsonFields for the rules). Returns true
    // when every value fitted; skipped values are logged with `what` as the path's root.
    template <JsonRecord T>
    static bool FromJson(const JsonNode& node, T& record, std::string_view what = "record") {
        JsonReadContext context(what);
        const bool isObject = JsonFields<T>::Get().Read(node, record, context);
        return isObject && context.Problems() == 0;
    }

    // Any value JsonValue knows (records, lists of records, maps, scalars).
    template <typename V>
    static JsonNode ValueToJson(const V& value) {
        JsonNode node;
        JsonValue<V>::Write(value, node);
        return node;
    }
    template <typename V>
    static bool ValueFromJson(const JsonNode& node, V& value, std::string_view what = "value") {
        JsonReadContext context(what);
        const bool fitted = JsonValue<V>::Read(node, value, context);
        return fitted && context.Problems() == 0;
    }

    template <typename V>
    static std::string ToText(const V& value, JsonFloatStyle style = JsonFloatStyle::Double) {
        return Dump(ValueToJson(value), style);
    }

    // Parses the text and reads it into value (a record is read into as it stands, like
    // FromJson; a list or map is replaced). Fails, leaving value untouched, when the text
    // is not JSON or its top level is of the wrong kind; values inside that do not fit are
    // skipped and logged, and the rest is read.
    template <typename V>
    static Status FromText(std::string_view text, V& value, std::string_view what = "value") {
        Result<JsonNode> parsed = Parse(text);
        if (!parsed) {
            return Status::Failure(parsed.Error());
        }
        JsonReadContext context(what);
        V result = value;
        bool fitted = false;
        if constexpr (JsonRecord<V>) {
            fitted = JsonFields<V>::Get().Read(parsed.Value(), result, context);
        } else {
            fitted = JsonValue<V>::Read(parsed.Value(), result, context);
        }
        if (!fitted) {
            return Status::Failure(std::string(what) + " has the wrong JSON type");
        }
        value = std::move(result);
        return Status::Success();
    }

    // Compact JSON (no whitespace), keys in the tree's order, text as UTF-8 with invalid
    // sequences replaced, numbers in invariant form (see JsonFloatStyle).
    static std::string Dump(const JsonNode& node, JsonFloatStyle style = JsonFloatStyle::Double);

    // The deepest nesting of arrays and objects a parsed document may have. Everything
    // that walks a tree (copies, writers, loaders) recurses, so a deeper document from
    // outside could exhaust the stack; it is refused as malformed instead.
    static constexpr int MaxDepth = 256;

    // Parses JSON text; every document from outside (files, content, server replies) comes
    // through here or ParseUnordered. The error tells where the text is malformed and how
    // (line, column, byte and kind), never quoting the text itself: it may hold a secret.
    static Result<JsonNode> Parse(std::string_view text);
    // The same for trees without key order (scenes, templates, layouts).
    static Result<nlohmann::json> ParseUnordered(std::string_view text);
};

}  // namespace Engine
