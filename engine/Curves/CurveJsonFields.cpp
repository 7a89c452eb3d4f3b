/*
 * Checks and converts single JSON values for the curve readers and writers, reporting failures
 * through Fail, which puts the field's path before the problem. Callers build that path with Join
 * and Index while descending, then pass it with the value. Numbers are range-checked in their wide
 * type before being narrowed to float or int.
 */
#include "engine/Curves/CurveJsonFields.h"

#include <cmath>
#include <limits>

#include "engine/Curves/CurveJsonError.h"

namespace Engine {

namespace {

// Shared by ReadTangent and WriteTangent, so what is written reads back; the match is exact,
// including case.
constexpr const char* positiveInfinity = "Infinity";
constexpr const char* negativeInfinity = "-Infinity";

// Being noreturn lets Member dereference its pointer after the null check, and lets ReadInteger
// end without a return.
[[noreturn]] void Fail(const std::string& path, const std::string& problem) {
    throw CurveJsonError(path + ": " + problem);
}

}  // namespace

void CurveJsonFields::RequireObject(const Json& value, const std::string& path) {
    if (!value.is_object()) {
        Fail(path, "expected an object");
    }
}

void CurveJsonFields::RequireArray(const Json& value, const std::string& path) {
    if (!value.is_array()) {
        Fail(path, "expected an array");
    }
}

const CurveJsonFields::Json& CurveJsonFields::Member(const Json& object, const char* name,
                                                     const std::string& path) {
    const Json* member = OptionalMember(object, name);
    if (member == nullptr) {
        Fail(Join(path, name), "missing");
    }
    return *member;
}

const CurveJsonFields::Json* CurveJsonFields::OptionalMember(const Json& object, const char* name) {
    // On a value that is not an object find returns end(), which would pass for a missing member;
    // callers run RequireObject first to get the fitting message.
    auto found = object.find(name);
    // The pointer leads into object and holds only while object lives and is not changed.
    return found == object.end() ? nullptr : &*found;
}

float CurveJsonFields::ReadFinite(const Json& value, const std::string& path) {
    if (!value.is_number()) {
        Fail(path, "expected a number");
    }
    double number = value.get<double>();
    // Tested as a double, since converting one beyond float range is undefined. 1e39 is refused,
    // while 1e-50 passes and becomes 0.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        Fail(path, "number out of range");
    }
    return static_cast<float>(number);
}

float CurveJsonFields::ReadTangent(const Json& value, const std::string& path) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == positiveInfinity) {
            return std::numeric_limits<float>::infinity();
        }
        if (text == negativeInfinity) {
            return -std::numeric_limits<float>::infinity();
        }
        Fail(path, "expected a number, \"Infinity\" or \"-Infinity\"");
    }
    // ReadFinite would refuse this too, but its message would not mention the two accepted
    // strings.
    if (!value.is_number()) {
        Fail(path, "expected a number, \"Infinity\" or \"-Infinity\"");
    }
    return ReadFinite(value, path);
}

int CurveJsonFields::ReadInteger(const Json& value, const std::string& path) {
    // Unsigned comes first because is_number_integer is true for unsigned values as well, and
    // reading 18446744073709551615 as int64 would give -1 and pass the range check.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            Fail(path, "integer out of range");
        }
        return static_cast<int>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            Fail(path, "integer out of range");
        }
        return static_cast<int>(number);
    }
    // A number written with a fraction part, such as 2.0, is stored as floating point and ends
    // here.
    Fail(path, "expected an integer");
}

CurveJsonFields::Json CurveJsonFields::WriteFinite(float value, const std::string& path) {
    if (!std::isfinite(value)) {
        Fail(path, "cannot write a value that is not finite");
    }
    // Widening to double is exact, so ReadFinite narrows it back to the same float; 0.1f is
    // written as 0.10000000149011612.
    return Json(static_cast<double>(value));
}

CurveJsonFields::Json CurveJsonFields::WriteTangent(float value, const std::string& path) {
    // A NaN is not infinite, so it falls through to WriteFinite and throws there.
    if (std::isinf(value)) {
        return Json(value > 0.0f ? positiveInfinity : negativeInfinity);
    }
    return WriteFinite(value, path);
}

std::string CurveJsonFields::Join(const std::string& path, const char* name) {
    return path.empty() ? std::string(name) : path + "." + name;
}

std::string CurveJsonFields::Index(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

}  // namespace Engine
