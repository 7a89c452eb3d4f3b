/*
 * Stores a Vector3 as an object of three floats and reads it back on top of the current vector, so
 * a component whose key is missing keeps its value.
 */
#pragma once

#include "engine/Math/Vector3.h"
#include "engine/Services/JsonValue.h"

namespace Engine {

// A vector in a stored record: {"x": …, "y": …, "z": …}; only these three keys are read.
template <>
struct JsonValue<Vector3> {
    static void Write(const Vector3& value, JsonNode& node) {
        node = JsonNode::object();
        JsonValue<float>::Write(value.x, node["x"]);
        JsonValue<float>::Write(value.y, node["y"]);
        JsonValue<float>::Write(value.z, node["z"]);
    }
    static bool Read(const JsonNode& node, Vector3& value, JsonReadContext& context) {
        if (!node.is_object()) {
            context.Mismatch("a vector object", node);
            return false;
        }
        Vector3 read = value;
        bool ok = true;
        for (auto [key, slot] :
             {std::pair{"x", &read.x}, std::pair{"y", &read.y}, std::pair{"z", &read.z}}) {
            auto found = node.find(key);
            if (found == node.end())
                continue;
            JsonReadContext::Scope scope(context, key);
            // The read stands before "&& ok" so that it runs even after an earlier component
            // failed. Swapped, a bad x would leave y and z unread and unreported.
            ok = JsonValue<float>::Read(*found, *slot, context) && ok;
        }
        value = read;
        return ok;
    }
};

}  // namespace Engine
