#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class GameObject;
class Component;

// A field value in scene data that does not fit its field.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resolves object references while a scene, template or clone is being built.
// A reference is {"ref": "Path/Below/Root"} inside the data being built, or
// {"ref_id": N} for a live object by instance id (used only when cloning live objects).
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // Object at a path relative to the root(s) of the data being built; nullptr if absent.
    virtual GameObject* ResolvePath(const std::string& path) = 0;
    virtual GameObject* ResolveId(std::uint64_t id) = 0;
    // Writes a reference to an object: a path when it lies inside the data being written.
    virtual nlohmann::json WriteReference(const GameObject* target) = 0;
    // References are resolved after every object of the data exists; the loader runs these.
    virtual void Defer(std::function<void()> action) = 0;
};

// How one field type is read from and written to scene data. Specialise for new types.
template <typename T, typename Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static void Read(const nlohmann::json& j, bool& out, FieldContext&) {
        if (!j.is_boolean())
            throw FieldError("expected true or false");
        out = j.get<bool>();
    }
    static nlohmann::json Write(const bool& v, FieldContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const nlohmann::json& j, T& out, FieldContext&) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            if (j.is_number_unsigned()) {
                auto v = j.get<std::uint64_t>();
                if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    throw FieldError("whole number out of range");
                out = static_cast<T>(v);
                return;
            }
            auto v = j.get<std::int64_t>();
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<std::uint64_t>(v) >
                              static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
                throw FieldError("whole number out of range");
            out = static_cast<T>(v);
            return;
        }
        throw FieldError("expected a whole number");
    }
    static nlohmann::json Write(const T& v, FieldContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const nlohmann::json& j, T& out, FieldContext&) {
        if (!j.is_number())
            throw FieldError("expected a number");
        double v = j.get<double>();
        if (!std::isfinite(v))
            throw FieldError("expected a finite number");
        out = static_cast<T>(v);
    }
    static nlohmann::json Write(const T& v, FieldContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(const nlohmann::json& j, T& out, FieldContext&) {
        if (!j.is_number_integer())
            throw FieldError("expected an enumeration value (a number)");
        out = static_cast<T>(j.get<std::int64_t>());
    }
    static nlohmann::json Write(const T& v, FieldContext&) { return static_cast<std::int64_t>(v); }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const nlohmann::json& j, std::string& out, FieldContext&) {
        if (!j.is_string())
            throw FieldError("expected a text");
        out = j.get<std::string>();
    }
    static nlohmann::json Write(const std::string& v, FieldContext&) { return v; }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static void Read(const nlohmann::json& j, std::vector<T>& out, FieldContext& ctx) {
        if (!j.is_array())
            throw FieldError("expected a list");
        // Element slots are made first so deferred references can fill them in place.
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::Read(j[i], out[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("item " + std::to_string(i) + ": " + e.what());
            }
        }
    }
    static nlohmann::json Write(const std::vector<T>& v, FieldContext& ctx) {
        nlohmann::json array = nlohmann::json::array();
        for (const T& item : v)
            array.push_back(FieldCodec<T>::Write(item, ctx));
        return array;
    }
};

template <typename T>
struct FieldCodec<std::optional<T>> {
    static void Read(const nlohmann::json& j, std::optional<T>& out, FieldContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        // Read in place: a reference is filled in later through the slot's address.
        out.emplace();
        try {
            FieldCodec<T>::Read(j, *out, ctx);
        } catch (...) {
            out.reset();
            throw;
        }
    }
    static nlohmann::json Write(const std::optional<T>& v, FieldContext& ctx) {
        return v ? FieldCodec<T>::Write(*v, ctx) : nlohmann::json(nullptr);
    }
};

}  // namespace Engine
