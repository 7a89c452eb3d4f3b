/*
 * Converts UUID text by characters alone; Short works on the key, so either form in any letter
 * case gives one result.
 */
#include "engine/Bluetooth/GattUuid.h"

namespace Engine {

std::string GattUuid::Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string GattUuid::Full(std::string_view text) {
    if (text.size() != 4)
        return std::string(text);
    return "0000" + std::string(text) + std::string(BaseSuffix);
}

std::string GattUuid::Short(std::string_view text) {
    const std::string key = Key(text);
    // The length test comes first, so substr(8) and substr(4, 4) stay in range.
    if (key.size() != 36 || key.compare(0, 4, "0000") != 0 ||
        std::string_view(key).substr(8) != BaseSuffix)
        return {};
    return key.substr(4, 4);
}

}  // namespace Engine
