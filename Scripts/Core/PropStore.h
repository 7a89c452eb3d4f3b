#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

// A stored value read back as a type it is not.
class InvalidCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A missing key.
class KeyNotFoundError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// A bag of values of any type under text keys, read back as the type they were stored as.
class PropStore {
public:
    std::map<std::string, std::any> props;

    template <typename T>
    void Set(const std::string& key, T value) {
        props[key] = std::move(value);
    }

    template <typename T>
    T Get(const std::string& key) const {
        auto it = props.find(key);
        if (it == props.end()) {
            throw KeyNotFoundError("The key '" + key + "' was not found in the dictionary.");
        }
        const T* value = std::any_cast<T>(&it->second);
        if (value == nullptr) {
            throw InvalidCastError("The value associated with the key '" + key +
                                   "' is not of type " + TypeName<T>() + ".");
        }
        return *value;
    }

    template <typename T>
    static std::string TypeName() {
        if constexpr (std::is_same_v<T, int>)
            return "Int32";
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return "Int64";
        else if constexpr (std::is_same_v<T, float>)
            return "Single";
        else if constexpr (std::is_same_v<T, double>)
            return "Double";
        else if constexpr (std::is_same_v<T, bool>)
            return "Boolean";
        else if constexpr (std::is_same_v<T, std::string>)
            return "String";
        else
            return typeid(T).name();
    }
};
