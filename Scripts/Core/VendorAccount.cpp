// The current player and the settings read from the profile.
#include <cctype>
#include <string_view>

#include "Scripts/Core/GameSetting.h"
#include "Scripts/Core/Vendor.h"

namespace {

// Counts bytes of the trimmed address, the "@" included: 254 pass, 255 do not.
constexpr std::size_t MaxEmailLength = 254;

// Feeds the conversion warning in GetSetting. Whatever is neither bool nor int is reported as
// "Single", so a further setting type needs its own branch.
template <typename T>
const char* TypeName() {
    if constexpr (std::is_same_v<T, bool>)
        return "Boolean";
    else if constexpr (std::is_same_v<T, int>)
        return "Int32";
    else
        return "Single";
}

template <typename T>
SettingValue AsSettingValue(T value) {
    return SettingValue(value);
}

// Bytes from 0x80 up pass, so UTF-8 letters are accepted byte by byte. The parameter is unsigned
// because isalnum is undefined for negative values.
bool IsAtext(unsigned char c) {
    return std::isalnum(c) != 0 || c >= 0x80 ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) !=
               std::string_view::npos;
}

// Atoms of atext joined by single dots.
bool IsDotAtom(std::string_view text) {
    // With both ends checked here, the loop only has to find doubled dots and foreign characters:
    // "a..b" fails at its second dot.
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    char previous = 0;
    for (const char c : text) {
        if (c == '.' ? previous == '.' : !IsAtext(static_cast<unsigned char>(c)))
            return false;
        previous = c;
    }
    return true;
}

// The size test keeps a lone quote from serving as both the opening and the closing one.
bool IsQuotedString(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            // The escaped character must lie before the closing quote. In the four characters "a\"
            // the backslash at index 2 moves i to 3, the closing quote itself, so the text is
            // refused.
            if (++i + 1 >= text.size())
                return false;
        } else if (c == '"' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// Needs at least one character between the brackets. The characters are checked, the address they
// form is not parsed.
bool IsDomainLiteral(std::string_view text) {
    if (text.size() < 3 || text.front() != '[' || text.back() != ']')
        return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '[' || c == ']' || c == '\\' || c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

}  // namespace

// A null account leaves no current player and stops there. Otherwise the assignment comes first,
// because saving and UpdateMySettings work on myPlayerData.
void Vendor::SetMyPlayer(std::shared_ptr<Kelm::PlayerData> account, const std::string& auth) {
    myPlayerData = std::move(account);
    if (!myPlayerData)
        return;
    // An empty key leaves the one the account already carries.
    if (!auth.empty()) {
        myPlayerData->auth = auth;
        SavePlayerData(true);
    }
    // The version is only ever raised; a profile with a higher number keeps it.
    if (myPlayerData->version < Version()) {
        myPlayerData->version = Version();
        SavePlayerData(true);
    }
    LoadTuner(false);
    UpdateMySettings();
}

// An unknown id gives false or 0. Without a player, or without a usable stored value, the
// setting's default is returned.
template <typename T>
T Vendor::GetSetting(const std::string& id) const {
    const GameSetting* setting = GameSetting::GetSettingByID(id);
    if (setting == nullptr)
        return T{};
    const T fallback = SettingAs<T>(setting->defaultValue);
    if (!myPlayerData)
        return fallback;
    const std::string key = setting->PropertyKey();
    const Engine::JsonNode stored = myPlayerData->Get(key);
    if (stored.is_null())
        return fallback;
    // A value that cannot be converted throws and ends in the default, so callers see no
    // exception. One outside the range is replaced by the default too, not clamped to the nearest
    // limit.
    try {
        const T value = myPlayerData->GetAs<T>(key);
        if (setting->InRange(AsSettingValue(value)))
            return value;
        Engine::Log::Warning("Setting '{}' holds {}, outside its range; using its default", id,
                             stored.dump());
    } catch (const std::exception&) {
        Engine::Log::Warning("Unable to convert setting '{}' from type {} to {}; using its default",
                             id, Kelm::DataItem::StoredTypeName(stored), TypeName<T>());
    }
    return fallback;
}

// The template's body is in this source file, so other files can link only to the types
// instantiated here.
template bool Vendor::GetSetting<bool>(const std::string& id) const;
template int Vendor::GetSetting<int>(const std::string& id) const;
template float Vendor::GetSetting<float>(const std::string& id) const;

void Vendor::UpdateMySettings() {
    // Read from the profile, applied by each row's own action, in the order the systems
    // expect them; the rest are read where they are used.
    static const char* const pushed[] = {"quality",
                                         "units",
                                         "far",
                                         "volume",
                                         "music_volume",
                                         "power_smoothing",
                                         "motion_blur",
                                         "pan_sensitivity",
                                         "zoom_sensitivity",
                                         "tree_gpu_instancing",
                                         "chat_size"};
    for (const char* id : pushed) {
        const GameSetting* setting = GameSetting::GetSettingByID(id);
        // Ids without a row, and rows without an action, have nothing to apply.
        if (setting == nullptr || !setting->OnValueChanged)
            continue;
        SettingValue value;
        // The control type decides which C++ type is read and so what the published value holds.
        switch (setting->type) {
            case GameSettingType::Toggle:
                value = GetSetting<bool>(id);
                break;
            case GameSettingType::Slider:
                value = GetSetting<float>(id);
                break;
            case GameSettingType::Dropdown:
                value = GetSetting<int>(id);
                break;
        }
        GameSetting::Publish(setting->id, value, GameSetting::Source::Profile);
    }
}

bool Vendor::IsValidEmail(const std::string& email) {
    std::string_view t = email;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.remove_suffix(1);
    if (t.empty() || t.size() > MaxEmailLength || t.back() == '.')
        return false;
    // The last "@" splits the address, so a quoted local part may hold one: "a@b"@c.org gives
    // "a@b" and c.org.
    const std::size_t at = t.rfind('@');
    if (at == std::string_view::npos)
        return false;
    const std::string_view local = t.substr(0, at);
    const std::string_view domain = t.substr(at + 1);
    if (local.size() > 64)
        return false;
    // An empty half fails both of its forms. A domain needs no dot, so user@localhost passes.
    return (IsDotAtom(local) || IsQuotedString(local)) &&
           (IsDotAtom(domain) || IsDomainLiteral(domain));
}
