#include "Scripts/UI/Menus/UIIngameRidersMenu.h"

#include <algorithm>

#include "Scripts/World/Player.h"

void UIIngameRidersMenu::Reflect(Engine::TypeBuilder<UIIngameRidersMenu>& t) {
    t.Field("containerItems", &UIIngameRidersMenu::containerItems);
}

void UIIngameRidersMenu::AddPlayer(const Engine::Handle<Player>& player) {
    if (player && std::find(players.begin(), players.end(), player) == players.end())
        players.push_back(player);
}

void UIIngameRidersMenu::RemovePlayer(const Engine::Handle<Player>& player) {
    players.erase(std::remove(players.begin(), players.end(), player), players.end());
}

TAVRIN_REGISTER_COMPONENT(UIIngameRidersMenu);
