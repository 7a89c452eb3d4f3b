#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Services/AsciiText.h"

// The member names of an enumeration, for parsing names read from our own data and for
// showing a value's name. Each enumeration specialises EnumNames with a `members` array.
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = requires {
    EnumNames<E>::members;
};

// The member whose name equals the text without regard to case.
template <NamedEnum E>
std::optional<E> FindEnumByName(std::string_view text) {
    for (const auto& [value, name] : EnumNames<E>::members) {
        if (Engine::AsciiText::EqualsIgnoringCase(name, text)) {
            return value;
        }
    }
    return std::nullopt;
}

// The member name of a value; none for a value that names no member.
template <NamedEnum E>
std::optional<std::string> EnumName(E value) {
    for (const auto& [member, name] : EnumNames<E>::members) {
        if (member == value) {
            return std::string(name);
        }
    }
    return std::nullopt;
}
