#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Engine {

// Strict field readers and writers shared by the curve and gradient JSON forms. Every failure
// throws CurveJsonError naming the field's path.
class CurveJsonFields {
public:
    using Json = nlohmann::ordered_json;

    static void RequireObject(const Json& value, const std::string& path);
    static void RequireArray(const Json& value, const std::string& path);
    // The member, or a CurveJsonError when it is missing.
    static const Json& Member(const Json& object, const char* name, const std::string& path);
    // The member, or nullptr when it is missing.
    static const Json* OptionalMember(const Json& object, const char* name);

    // A finite number within float range.
    static float ReadFinite(const Json& value, const std::string& path);
    // A finite number, or "Infinity" / "-Infinity".
    static float ReadTangent(const Json& value, const std::string& path);
    // An integer (no fraction) within int range.
    static int ReadInteger(const Json& value, const std::string& path);

    // Throws for NaN or infinity, which JSON cannot hold.
    static Json WriteFinite(float value, const std::string& path);
    // Infinities as "Infinity" / "-Infinity"; throws for NaN.
    static Json WriteTangent(float value, const std::string& path);

    static std::string Join(const std::string& path, const char* name);
    static std::string Index(const std::string& path, std::size_t index);
};

}  // namespace Engine
