/*
 * Lets the scene field codecs carry curves and gradients by converting between their
 * nlohmann::json and the JSON type of each converter, and by turning CurveJsonError into the
 * FieldError of the codec layer.
 */
#pragma once

#include "engine/Core/FieldCodec.h"
#include "engine/Curves/AnimationCurve.h"
#include "engine/Curves/CurveJson.h"
#include "engine/Curves/CurveJsonError.h"
#include "engine/Curves/Gradient.h"
#include "engine/Curves/GradientJson.h"

namespace Engine {

// Curves and gradients in scene data take their JSON forms (see CurveJson, GradientJson).
template <>
struct FieldCodec<AnimationCurve> {
    static void Read(const nlohmann::json& j, AnimationCurve& out, FieldContext&) {
        try {
            // The assignment happens after the whole curve has parsed, so a failed read leaves out
            // unchanged.
            out = CurveJson::CurveFromJson(CurveJson::Json(j));
        } catch (const CurveJsonError& e) {
            throw FieldError(e.what());
        }
    }
    static nlohmann::json Write(const AnimationCurve& v, FieldContext&) {
        // nlohmann::json sorts object members by name, so the member order ToJson chose is not
        // kept.
        return nlohmann::json(CurveJson::ToJson(v));
    }
};

template <>
struct FieldCodec<Gradient> {
    static void Read(const nlohmann::json& j, Gradient& out, FieldContext&) {
        try {
            out = GradientJson::GradientFromJson(GradientJson::Json(j));
        } catch (const CurveJsonError& e) {
            throw FieldError(e.what());
        }
    }
    static nlohmann::json Write(const Gradient& v, FieldContext&) {
        return nlohmann::json(GradientJson::ToJson(v));
    }
};

}  // namespace Engine
