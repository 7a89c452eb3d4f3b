#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Texts of Bluetooth GATT UUIDs: 16-bit short forms ("2a63") and the 128-bit form they
// stand for on the Bluetooth base UUID.
class GattUuid {
public:
    static constexpr std::string_view BaseSuffix = "-0000-1000-8000-00805F9B34FB";

    // The text with 'a'..'z' upper-cased; every other byte kept.
    static std::string Upper(std::string_view text);
    // A 4-character short form becomes "0000" + it + the base suffix, in its own case;
    // any other text is returned as it stands.
    static std::string Full(std::string_view text);
    // The full form, upper-cased: the text two UUIDs are compared by.
    static std::string Key(std::string_view text) { return Upper(Full(text)); }
    // The 16-bit short form of a UUID on the base UUID, upper-cased ("2A63"); empty for any
    // other UUID.
    static std::string Short(std::string_view text);
};

}  // namespace Engine
