#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The public read-write properties of a type, for copying values between two objects.
// A type lists them in a static Properties(PropertyList<T>&); each getter returns an
// optional, where an empty optional is a null value.
template <typename T>
class PropertyList {
public:
    template <typename V>
    PropertyList& Add(std::function<std::optional<V>(const T&)> get,
                      std::function<void(T&, V)> set) {
        copies.push_back([get = std::move(get), set = std::move(set)](T& target, const T& source) {
            if (std::optional<V> value = get(source)) {
                set(target, std::move(*value));
            }
        });
        return *this;
    }

    void CopyAll(T& target, const T& source) const {
        for (const auto& copy : copies) {
            copy(target, source);
        }
    }

    static const PropertyList& Get() {
        static const PropertyList list = [] {
            PropertyList described;
            T::Properties(described);
            return described;
        }();
        return list;
    }

private:
    std::vector<std::function<void(T&, const T&)>> copies;
};

template <typename T>
concept HasPropertyList = requires(PropertyList<T>& list) {
    T::Properties(list);
};
