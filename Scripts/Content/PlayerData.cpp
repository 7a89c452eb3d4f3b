/*
 * Answers questions about the player's profile that need more than a plain field: the joining
 * date, settings with their defaults, and the removal of groups of stored properties.
 */
#include "Scripts/Content/PlayerData.h"

#include "Scripts/Core/GameSetting.h"

namespace Kelm {

Engine::DateTime PlayerData::JoinedDate() const {
    return Engine::DateTime::FromUnixSeconds(static_cast<std::int64_t>(joined),
                                             Engine::DateTimeKind::Utc);
}

std::optional<Engine::JsonNode> PlayerData::GetSetting(const std::string& id) const {
    const GameSetting* setting = GameSetting::GetSettingByID(id);
    if (setting == nullptr)
        return std::nullopt;
    // A stored value wins over the default, and reading a default does not write it into props.
    if (auto found = props.find(setting->PropertyKey()); found != props.end())
        return found->second;
    return std::visit([](auto v) { return Engine::JsonNode(v); }, setting->defaultValue);
}

void PlayerData::PrunePropertiesStartingWith(const std::string& prefix) {
    std::erase_if(props, [&prefix](const auto& entry) { return entry.first.starts_with(prefix); });
}

}  // namespace Kelm
