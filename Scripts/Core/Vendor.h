#pragma once

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Scripts/Core/EnumNames.h"
#include "Scripts/Core/PropertyList.h"
#include "engine/Engine.h"

// The player's data store and service object. It owns every record of the signed-in
// player for the lifetime of the login.
class Vendor : public Engine::Component {
    TAVRIN_COMPONENT(Vendor, Engine::Component)
public:
    static Vendor* Instance() { return instance.Get(); }

    // The main thread's numeric id, recorded before the first scene; read for diagnostics.
    static inline int s_MainThreadId = 0;
    static void CacheMainThread();

    // Copies every read-write property of T whose value in source is not null.
    template <HasPropertyList T>
    static void CopyValues(T& target, const T& source) {
        PropertyList<T>::Get().CopyAll(target, source);
    }

    // The member whose name equals the text, without regard to case; throws
    // std::invalid_argument for a name that is not a member.
    template <NamedEnum T>
    static T ParseEnum(std::string_view text) {
        if (auto member = FindEnumByName<T>(text)) {
            return *member;
        }
        throw std::invalid_argument("Requested value '" + std::string(text) + "' was not found.");
    }

    // Returns the first element and leaves the caller with the rest, in order. The array
    // must not be empty.
    template <typename T>
    static T Shift(std::vector<T>& array) {
        if (array.empty()) {
            throw std::out_of_range("Shift of an empty array");
        }
        T first = std::move(array.front());
        array.erase(array.begin());
        return first;
    }

    // Fisher-Yates from the last index down, with a new clock-seeded generator per call.
    template <typename T>
    static void Shuffle(std::vector<T>& array) {
        if (array.size() < 2) {
            return;
        }
        std::mt19937_64 generator(static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count()));
        for (std::size_t i = array.size() - 1; i >= 1; --i) {
            std::uniform_int_distribution<std::size_t> pick(0, i);
            std::swap(array[i], array[pick(generator)]);
        }
    }

protected:
    void Awake() override;

private:
    static inline Engine::Handle<Vendor> instance;
};
