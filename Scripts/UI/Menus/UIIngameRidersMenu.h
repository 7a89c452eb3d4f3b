#pragma once

#include <vector>

#include "Scripts/World/RidersMenuFilter.h"
#include "engine/Engine.h"
#include "engine/UI/UI.h"

class Player;

// STAND-IN for the in-race riders list: the singleton and its filter, which the session
// switches when the watched rider is not of the career team. The riders list replaces it.
class UIIngameRidersMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIIngameRidersMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIIngameRidersMenu>& t);
    // Where the list sits under the main interface object.
    static constexpr const char* LayoutPath = "Ingame/RidersList/RidersMask/Riders";

    static UIIngameRidersMenu* Instance() { return instance.Get(); }
    Engine::Handle<Engine::RectTransform> containerItems;  // rows are its children

    RidersMenuFilter Filter() const { return filter; }
    void SetFilter(RidersMenuFilter value) { filter = value; }

    // The riders listed: a rider joins when it rolls out and leaves when it finishes or goes.
    void AddPlayer(const Engine::Handle<Player>& player);
    void RemovePlayer(const Engine::Handle<Player>& player);
    void ResetPlayers() { players.clear(); }
    const std::vector<Engine::Handle<Player>>& Players() const { return players; }

protected:
    void Awake() override { Engine::ClaimSingleton(instance, *this); }

private:
    static inline Engine::Handle<UIIngameRidersMenu> instance;
    RidersMenuFilter filter = RidersMenuFilter::Team;
    std::vector<Engine::Handle<Player>> players;
};
