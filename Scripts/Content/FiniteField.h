#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "engine/Core/Log.h"
#include "engine/Services/JsonFields.h"

namespace Kelm {

// A stored float that is always a finite number in the file: a value that is not finite is
// written as 0 (logged), and one read as "NaN" or "Infinity" keeps the field's default.
template <typename T>
void AddFinite(Engine::JsonFields<T>& f, std::string key, float T::*member) {
    f.AddCustom(
        key,
        [member, key](const T& record, Engine::JsonNode& node) {
            float value = record.*member;
            if (!std::isfinite(value)) {
                Engine::Log::Warning("{} is not a finite number; stored as 0", key);
                value = 0.0f;
            }
            Engine::JsonValue<float>::Write(value, node);
        },
        [member](const Engine::JsonNode& node, T& record, Engine::JsonReadContext& context) {
            float value = 0.0f;
            if (!Engine::JsonValue<float>::Read(node, value, context)) {
                return false;
            }
            if (!std::isfinite(value)) {
                context.Mismatch("a finite number", node);
                return false;
            }
            record.*member = value;
            return true;
        });
}

// A computed figure written beside the stored fields and ignored when read.
template <typename T, typename Figure>
void AddWrittenFigure(Engine::JsonFields<T>& f, std::string key, Figure figure) {
    f.AddCustom(std::move(key), [figure](const T& record, Engine::JsonNode& node) {
        const float value = figure(record);
        Engine::JsonValue<float>::Write(std::isfinite(value) ? value : 0.0f, node);
    });
}

}  // namespace Kelm
