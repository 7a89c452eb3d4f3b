#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

enum class GameSettingType { Toggle = 0, Slider = 1, Dropdown = 2 };
enum class GameSettingCategory { Gameplay = 0, Controls = 1, Graphics = 2, Sound = 3 };

// A setting's value: a bool (toggle), a float (slider) or an int (dropdown index).
using SettingValue = std::variant<bool, float, int>;

// One row of the player's settings. A player's own value is the profile property
// "s_" + id; without one the row's default holds.
struct GameSetting {
    std::string id;
    std::string label;
    std::string description;
    GameSettingType type = GameSettingType::Toggle;
    GameSettingCategory category = GameSettingCategory::Gameplay;
    SettingValue defaultValue = false;
    float minimumValue = 0.0f;
    float maximumValue = 1.0f;
    std::vector<std::string> options;
    std::function<std::vector<std::string>()> GetOptions;
    std::function<void(const SettingValue&)> OnValueChanged;

    static constexpr const char* PropertyPrefix = "s_";
    std::string PropertyKey() const { return PropertyPrefix + id; }
    // GetOptions() when the row has it, else options.
    std::vector<std::string> Options() const;
    // Whether a value fits the row: finite and inside the range for a slider, an index of
    // an option for a dropdown.
    bool InRange(const SettingValue& value) const;

    // Where a value comes from: the settings screen, or the profile read at login.
    enum class Source { Player, Profile };
    using Subscriber = std::function<void(const SettingValue&, Source)>;
    // The systems that take up a setting subscribe to its row when their library loads, so
    // the settings know none of them; a row's OnValueChanged publishes to them in turn.
    static void Subscribe(const std::string& id, Subscriber subscriber);
    static void Publish(const std::string& id, const SettingValue& value, Source source);

    static const std::vector<GameSetting>& AllSettings();
    static const GameSetting* GetSettingByID(const std::string& id);
    static std::string CategoryName(GameSettingCategory category);
};

// The value as T by the plain numeric and boolean conversions.
template <typename T>
T SettingAs(const SettingValue& value) {
    return std::visit([](auto v) { return static_cast<T>(v); }, value);
}
