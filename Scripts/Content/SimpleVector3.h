#pragma once

#include "Scripts/Content/FiniteField.h"
#include "engine/Math/Vector3.h"
#include "engine/Services/JsonFields.h"
#include "engine/Services/JsonVector3.h"

namespace Kelm {

// A plain stored position. Its engine vector is also written under "Vector3"; readers take
// only x, y and z.
struct SimpleVector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    SimpleVector3() = default;
    SimpleVector3(float x, float y, float z) : x(x), y(y), z(z) {}
    explicit SimpleVector3(const Engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}

    Engine::Vector3 Vector3() const { return {x, y, z}; }

    static void Describe(Engine::JsonFields<SimpleVector3>& f) {
        AddFinite(f, "x", &SimpleVector3::x);
        AddFinite(f, "y", &SimpleVector3::y);
        AddFinite(f, "z", &SimpleVector3::z);
        f.AddCustom("Vector3", [](const SimpleVector3& v, Engine::JsonNode& node) {
            const auto finite = [](float c) { return std::isfinite(c) ? c : 0.0f; };
            Engine::JsonValue<Engine::Vector3>::Write(
                Engine::Vector3(finite(v.x), finite(v.y), finite(v.z)), node);
        });
    }
};

}  // namespace Kelm
