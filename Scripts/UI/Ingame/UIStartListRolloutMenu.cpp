/*
 * Fills a list with one row per player of the current session when the OnShowMenuRollout message
 * arrives. The handler finds the list component, copies the session's teams and the configured
 * colours, and has UIList build the rows, writing into their parts by child path. NameColor picks
 * a colour by the team's index, so the order of session->teams and of teamColors decides who gets
 * which. Without a list or a session the handler returns and changes nothing.
 */
#include "Scripts/UI/Ingame/UIStartListRolloutMenu.h"

#include <algorithm>

#include "Scripts/Content/Rider.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/Ingame/StartPanelLookups.h"
#include "Scripts/UI/ScreenChildren.h"
#include "Scripts/UI/UIList.h"

TAVRIN_REGISTER_COMPONENT(UIStartListRolloutMenu);
TAVRIN_SCREEN_CONTRACT(UIStartListRolloutMenu);

void UIStartListRolloutMenu::Reflect(Engine::TypeBuilder<UIStartListRolloutMenu>& t) {
    t.Field("teamColors", &UIStartListRolloutMenu::teamColors)
        .Message("OnShowMenuRollout", &UIStartListRolloutMenu::OnShowMenuRollout);
}

std::vector<ScreenPath> UIStartListRolloutMenu::RequiredPaths(
    const UIStartListRolloutMenu& screen) {
    std::vector<ScreenPath> paths{Requires<UIList>("")};
    const UIList* list = screen.GetComponent<UIList>().Get();
    // The row parts are looked for on the template, because rows come into being when Build runs.
    // With no list or no template these three are left out.
    if (const Engine::GameObject* row = list ? list->listItemTemplate.Get() : nullptr) {
        paths.push_back(Requires<Engine::Image>(FlagPath, row));
        paths.push_back(Requires<Engine::Text>(NamePath, row));
        paths.push_back(Requires<Engine::Text>(PosPath, row));
    }
    if (screen.teamColors.empty())
        paths.push_back(ScreenPath{"(teamColors: at least one colour)", nullptr, nullptr});
    return paths;
}

Engine::Color UIStartListRolloutMenu::NameColor(
    const std::vector<std::shared_ptr<Kelm::Team>>& teams, const std::shared_ptr<Kelm::Team>& team,
    const std::vector<Engine::Color>& colors) {
    const auto found = std::find(teams.begin(), teams.end(), team);
    // A null team is refused even if the list holds a null entry, and the check for no colours
    // keeps the modulo below from dividing by zero.
    if (!team || found == teams.end() || colors.empty())
        return NoTeamColor;
    // Colours repeat when teams outnumber them: with 3 colours the team at index 4 gets 4 % 3 = 1,
    // the second colour.
    return colors[static_cast<std::size_t>(found - teams.begin()) % colors.size()];
}

void UIStartListRolloutMenu::OnShowMenuRollout() {
    if (!uiList)
        uiList = GetComponent<UIList>();
    UIList* list = uiList.Get();
    const std::shared_ptr<Kelm::Session> session = StartPanelLookups::CurrentSession();
    if (list == nullptr || !session)
        return;
    const std::vector<std::shared_ptr<Kelm::Team>> teams = session->teams;
    const std::vector<Engine::Color> colors = teamColors;
    // The row callback captures these locals by reference, so it may run only while Build is
    // running.
    list->Build<Engine::Handle<Player>>(
        session->players, [](const Engine::Handle<Player>&) {},
        [&](const Engine::Handle<Player>& handle, Engine::GameObject& row, int) {
            const Player* player = handle.Get();
            if (player == nullptr || !player->rider)
                return;
            if (auto* flag = ScreenChildren::Get<Engine::Image>(row, FlagPath))
                GameUI::UpdateFlag(*flag, player->rider->country());
            ScreenChildren::SetText(row, NamePath, player->rider->FullName());
            ScreenChildren::SetTextColor(row, NamePath, NameColor(teams, player->team, colors));
            ScreenChildren::SetText(row, PosPath, std::to_string(player->RaceNumber()));
        });
}
