/*
 * Dresses the shared parts of a result row: flag, time text, and trophy or position number. Flag
 * and Trophy look up their images by path and skip those the row lacks.
 */
#include "Scripts/UI/Menus/ResultRowLook.h"

#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/TableRows.h"

namespace ResultRowLook {

void Flag(Engine::GameObject& row, std::string_view path, const Kelm::Result& result) {
    auto* flag = TableRows::ComponentAt<Engine::Image>(row, path);
    if (flag == nullptr)
        return;
    const std::optional<Kelm::Country> country = result.Country();
    // Switching the image both ways matters when a row is filled again for another result.
    flag->SetEnabled(country.has_value());
    if (country)
        GameUI::UpdateFlag(*flag, *country);
}

std::string TimeOrGap(float time, bool leader, float leaderTime) {
    if (leader)
        return Vendor::GetHashedTimeStringSmall(time, false);
    // With a leader at 3600 and this row at 3645, the text is "+ " and the formatted 45.
    return "+ " + Vendor::GetHashedTimeStringSmall(time - leaderTime, false);
}

Engine::Color TrophyColor(int rank) {
    switch (rank) {
        case 0:
            return {255.0f / 255.0f, 215.0f / 255.0f, 0.0f, 1.0f};
        case 1:
            return {230.0f / 255.0f, 230.0f / 255.0f, 230.0f / 255.0f, 1.0f};
        default:
            return {175.0f / 255.0f, 100.0f / 255.0f, 0.0f, 1.0f};
    }
}

void Trophy(Engine::GameObject& row, int rank) {
    // Ranks count from 0, so 2 is third place; a negative rank shows the number instead of a
    // trophy.
    const bool podium = rank >= 0 && rank < 3;
    if (auto* trophy = TableRows::ComponentAt<Engine::Image>(row, "Trophy")) {
        trophy->SetEnabled(podium);
        if (podium)
            trophy->color = TrophyColor(rank);
    }
    if (auto* number = TableRows::ComponentAt<Engine::Text>(row, "Position"))
        number->SetEnabled(!podium);
}

}  // namespace ResultRowLook
