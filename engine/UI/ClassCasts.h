#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "engine/Core/Component.h"

namespace Engine {

// Which of several classes a component is, found once per component class: a walk of an
// interface tree every frame would otherwise spend more on dynamic casts (which compare type
// names across the engine's libraries) than on its own work.
template <typename... Ts>
class ClassCasts {
public:
    // The component as each class; null where it is not one.
    std::tuple<Ts*...> Of(Component& component) {
        auto [at, added] = byClass.try_emplace(&typeid(component));
        if (added)
            at->second = Measure(component, std::index_sequence_for<Ts...>{});
        return Apply(reinterpret_cast<char*>(&component), at->second,
                     std::index_sequence_for<Ts...>{});
    }

private:
    // Where each class stands from the component, for a class it is.
    struct Offsets {
        std::array<bool, sizeof...(Ts)> is{};
        std::array<std::ptrdiff_t, sizeof...(Ts)> to{};
    };

    template <std::size_t... I>
    static Offsets Measure(Component& component, std::index_sequence<I...>) {
        Offsets offsets;
        char* const self = reinterpret_cast<char*>(&component);
        (
            [&] {
                if (auto* cast = dynamic_cast<Ts*>(&component)) {
                    offsets.is[I] = true;
                    offsets.to[I] = reinterpret_cast<char*>(cast) - self;
                }
            }(),
            ...);
        return offsets;
    }

    template <std::size_t... I>
    static std::tuple<Ts*...> Apply(char* self, const Offsets& offsets, std::index_sequence<I...>) {
        return {(offsets.is[I] ? reinterpret_cast<Ts*>(self + offsets.to[I]) : nullptr)...};
    }

    // By the address of the class's type information: hashing its name would cost more than
    // the casts. A class may have more than one such address (one per library); each
    // answers the same.
    std::unordered_map<const std::type_info*, Offsets> byClass;
};

}  // namespace Engine
