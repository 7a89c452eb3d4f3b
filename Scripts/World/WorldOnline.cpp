// Online riders: spawned and removed by the online hub, found by their server id.
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/RiderNametag.h"
#include "Scripts/World/World.h"

Engine::Handle<Player> World::AddRemotePlayer(const std::string& remoteId,
                                              const std::shared_ptr<Kelm::Rider>& rider) {
    if (!session || !rider || remoteId.empty()) {
        Engine::Log::Warning("Online rider {} not added: no session or no rider", remoteId);
        return {};
    }
    if (FindRemotePlayer(remoteId)) {
        Engine::Log::Warning("Online rider {} is already in the ride", remoteId);
        return {};
    }
    Engine::Handle<Engine::GameObject> made = gameObject->Owner().Scenes().Instantiate("RiderNew");
    Engine::Handle<Player> player = made ? made->GetComponent<Player>() : Engine::Handle<Player>();
    if (!player) {
        Engine::Log::Error("The online rider {} could not be spawned", remoteId);
        if (made)
            made->Owner().Destroy(*made);
        return {};
    }
    made->name = RemotePlayerName(remoteId);
    player->IsRemote = true;
    const Vendor* store = Vendor::Instance();
    std::shared_ptr<Kelm::Team> team =
        (store != nullptr && !rider->teamId.empty()) ? store->GetTeam(rider->teamId) : nullptr;
    RideScreens* screens = RideScreens::Current();
    player->IdentifyAs(rider, team, session->discipline,
                       screens ? screens->MakeNametag(player) : Engine::Handle<RiderNametag>());
    if (RiderController* controller = player->riderController.Get())
        controller->SetCurrentSpline(session->spline);
    remotePlayersById[remoteId] = player;
    session->players.push_back(player);
    session->PublishWorkerInputs();
    return player;
}

void World::RemoveRemotePlayer(const std::string& remoteId) {
    auto found = remotePlayersById.find(remoteId);
    if (found == remotePlayersById.end())
        return;
    Engine::Handle<Player> player = found->second;
    remotePlayersById.erase(found);
    if (session && player)
        session->RemovePlayer(player);
    else if (Player* gone = player.Get())
        gone->gameObject->Owner().Destroy(*gone->gameObject);
}

Engine::Handle<Player> World::FindRemotePlayer(const std::string& remoteId) const {
    auto found = remotePlayersById.find(remoteId);
    return found == remotePlayersById.end() ? Engine::Handle<Player>() : found->second;
}
