// Online riders: spawned and removed by the online hub, found by their server id, and the
// splines they ride, stored by checksum.
#include <algorithm>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Online/OnlineRideSender.h"
#include "Scripts/Riders/DraftCone.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RemoteMetrics.h"
#include "Scripts/World/RemotePlayer.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/RiderNametag.h"
#include "Scripts/World/World.h"
#include "engine/UI/UI.h"

namespace {

// The template has to carry Player, RemotePlayer and RemoteMetrics: AddRemotePlayer destroys the
// new object and gives up when one of them is missing.
constexpr const char* RiderTemplate = "RiderNew";
constexpr const char* InRaceMenu = "Ingame";

// A menu counts as showing when its object is active in the hierarchy and its canvas group, if it
// has one, is not fully transparent. An alpha of 0.1 during a fade counts as showing, 0 does not.
bool MenuShowing(const MenuScreens& menus, const char* name) {
    const Engine::GameObject* menu = menus.GetMenu(name);
    if (menu == nullptr || !menu->ActiveInHierarchy())
        return false;
    const Engine::CanvasGroup* group = menu->GetComponent<Engine::CanvasGroup>().Get();
    return group == nullptr || group->alpha > 0.0f;
}

}  // namespace

// Spawns the rider object for one online profile, switches off what would drive it locally and
// enters it in the session. The handle is empty when the session, the profile or its rider is
// missing, or when the template could not be spawned. It does not wait for the session to be
// ready; AddRemotePlayerWhenReady does that.
Engine::Handle<Player> World::AddRemotePlayer(std::shared_ptr<Kelm::OnlinePlayer> onlinePlayer) {
    if (!session || !onlinePlayer || !onlinePlayer->rider) {
        Engine::Log::Warning("Online rider {} not added: no session or no rider",
                             onlinePlayer ? onlinePlayer->id : 0);
        return {};
    }
    const int id = onlinePlayer->id;
    Engine::Log::Info("Add remote player {}", id);
    // A second message for the same id replaces the rider. The old one goes before the spawn, so
    // two riders with one id are not in the session together; if the spawn then fails, the id is
    // left without a rider.
    RemoveRemotePlayerIfExists(id);

    Engine::Handle<Engine::GameObject> made =
        gameObject->Owner().Scenes().Instantiate(RiderTemplate);
    Engine::Handle<Player> player = made ? made->GetComponent<Player>() : Engine::Handle<Player>();
    Engine::Handle<RemotePlayer> remote =
        made ? made->GetComponent<RemotePlayer>() : Engine::Handle<RemotePlayer>();
    Engine::Handle<RemoteMetrics> metrics =
        made ? made->GetComponent<RemoteMetrics>() : Engine::Handle<RemoteMetrics>();
    if (!player || !remote || !metrics) {
        Engine::Log::Error("The online rider {} could not be spawned", id);
        if (made)
            made->Owner().Destroy(*made);
        return {};
    }
    made->transform.SetPosition(Engine::Vector3::zero);
    // The server places this rider: it draws no draft and makes no effort of its own.
    if (Engine::Transform* cone = made->transform.Find("Draft/DraftCone"))
        if (DraftCone* draft = cone->gameObject->GetComponent<DraftCone>().Get())
            draft->SetEnabled(false);
    RiderController* controller = player->riderController.Get();
    if (controller != nullptr)
        controller->SetupEnvironment();
    remote->SetupEnvironment();
    player->IsRemote = true;
    player->LinedUp = true;
    if (RiderEngine* physiology = made->GetComponent<RiderEngine>().Get())
        physiology->active = false;
    // The AI is disabled, but its start state still counts. A rider who rolled out before being
    // added here gets the same two values that WorldOnlineMessages::Rollout sets for a rider
    // already present.
    if (RiderAI* ai = made->GetComponent<RiderAI>().Get()) {
        ai->SetEnabled(false);
        if (onlinePlayer->rolledOut) {
            ai->SetStartedRiding(true);
            ai->StartTime = Engine::Time::TimeSinceStart();
        }
    }
    remote->SetEnabled(true);
    metrics->SetEnabled(true);
    // The player's own rider can come through here too. It is recognised by its id, which equals
    // that of the Vendor's myOnlinePlayer.
    const Vendor* store = Vendor::Instance();
    const bool own = store != nullptr && store->myOnlinePlayer && store->myOnlinePlayer->id == id;
    // A server that has not been told the player's route yet names no spline: the own rider
    // rides the session's route.
    if (own && onlinePlayer->splineChecksum.empty() && session->spline)
        onlinePlayer->splineChecksum = session->spline->checksum;
    // The handle is empty while the spline has not been stored. AddRemoteSpline later finds this
    // rider by the checksum in its profile and gives it the spline.
    onlinePlayer->Spline = GetRemoteSpline(onlinePlayer->splineChecksum);
    remote->onlinePlayer = onlinePlayer;
    if (own) {
        made->name = Player::MyPlayerName;
        session->myPlayer = player;
        session->myPlayerGob = made;
        if (MenuScreens* menus = MenuScreens::Main(); menus && !MenuShowing(*menus, InRaceMenu))
            menus->ShowMenu(InRaceMenu);
    } else {
        // The name is more than a label: MoveObjectForServer finds a rider by comparing it.
        made->name = RemotePlayerName(id);
    }
    RideScreens* screens = RideScreens::Current();
    player->IdentifyAs(onlinePlayer->rider, nullptr, onlinePlayer->discipline,
                       screens ? screens->MakeNametag(player) : Engine::Handle<RiderNametag>());
    player->KitOverrideRoad = onlinePlayer->kit;
    player->KitOverrideTT = onlinePlayer->ttKit;

    // Erasing before appending keeps a single entry for the handle, even if it was already in the
    // list.
    std::erase(session->players, player);
    session->players.push_back(player);
    std::erase(session->remotePlayers, remote);
    session->remotePlayers.push_back(remote);
    // This comes after both list changes; called earlier, it would run without the new rider in
    // them.
    session->PublishWorkerInputs();
    if (screens != nullptr)
        screens->AddRider(player);
    return player;
}

// Starts a routine that tests the session once a frame and adds the rider when ActuallyReady says
// so. The returned handle is empty when there is no session to wait for.
Engine::RoutineHandle World::AddRemotePlayerWhenReady(
    std::shared_ptr<Kelm::OnlinePlayer> onlinePlayer) {
    // The lambda captures nothing and takes its values as parameters. A coroutine copies its
    // by-value parameters into its own frame, while captures would be lost with the lambda object
    // when this method returns.
    auto wait = [](World& world, std::weak_ptr<Kelm::Session> owner,
                   std::shared_ptr<Kelm::OnlinePlayer> record) -> Engine::Routine {
        for (;;) {
            const std::shared_ptr<Kelm::Session> waiting = owner.lock();
            // The rider was sent for a session that has ended: it is not added to the next.
            if (!waiting || world.session != waiting) {
                Engine::Log::Info("Online rider {} dropped: its session has ended",
                                  record ? record->id : 0);
                co_return;
            }
            if (waiting->ActuallyReady())
                break;
            co_await Engine::NextFrame{};
        }
        // A spline is requested only when the profile names one that the store lacks. The rider is
        // added without waiting for the answer, and AddRemoteSpline puts it on the spline once
        // that is stored.
        if (record && !record->splineChecksum.empty() &&
            !world.GetRemoteSpline(record->splineChecksum))
            if (OnlineRideSender* sender = OnlineRideSender::Current())
                sender->SendRequestSpline(record->splineChecksum);
        world.AddRemotePlayer(record);
    };
    if (!session) {
        Engine::Log::Info("Online rider {} dropped: no session",
                          onlinePlayer ? onlinePlayer->id : 0);
        return {};
    }
    return StartRoutine(wait(*this, session, std::move(onlinePlayer)));
}

// Takes each remote rider with this id out of the session and the ride screens. An id that matches
// nobody only leads to the clearing of dead handles at the end.
void World::RemoveRemotePlayer(int playerId) {
    if (!session)
        return;
    // The loop walks a copy because it erases from the session's own list, which would invalidate
    // iterators into that list.
    const std::vector<Engine::Handle<RemotePlayer>> riders = session->remotePlayers;
    for (const Engine::Handle<RemotePlayer>& remote : riders) {
        RemotePlayer* r = remote.Get();
        if (r == nullptr || !r->onlinePlayer || r->onlinePlayer->id != playerId)
            continue;
        const Engine::Handle<Player> player = r->player;
        std::erase(session->remotePlayers, remote);
        // The screens are told while the player handle is still live, before the session removes
        // the player.
        if (RideScreens* screens = RideScreens::Current(); screens != nullptr && player)
            screens->RemoveRider(player);
        if (player) {
            session->RemovePlayer(player);
        } else {
            // With no player to hand to the session, the rider's object is destroyed directly.
            r->gameObject->Owner().Destroy(*r->gameObject);
        }
    }
    // Riders that went with their objects leave no entries behind.
    std::erase_if(session->remotePlayers,
                  [](const Engine::Handle<RemotePlayer>& r) { return !r.Alive(); });
}

void World::RemoveRemotePlayerIfExists(int playerId) {
    if (GetRemotePlayerById(playerId))
        RemoveRemotePlayer(playerId);
}

// Returns the first match in list order. Dead handles and riders without a profile are passed
// over, so a handle found here refers to a live rider with a profile at that moment.
Engine::Handle<RemotePlayer> World::GetRemotePlayerById(int playerId) const {
    if (!session)
        return {};
    for (const Engine::Handle<RemotePlayer>& remote : session->remotePlayers) {
        const RemotePlayer* r = remote.Get();
        if (r != nullptr && r->onlinePlayer && r->onlinePlayer->id == playerId)
            return remote;
    }
    return {};
}

// Only objects of remote riders can be moved by name; another name is refused with a warning and
// false. If two riders had the same object name, the first in the list would move.
bool World::MoveObjectForServer(const std::string& objectName, const Engine::Vector3& position) {
    if (session) {
        for (const Engine::Handle<RemotePlayer>& remote : session->remotePlayers) {
            RemotePlayer* r = remote.Get();
            if (r == nullptr || r->gameObject->name != objectName)
                continue;
            r->transform->SetPosition(position);
            return true;
        }
    }
    Engine::Log::Warning("The game server may not move the object {}", objectName);
    return false;
}

void World::ApplyServerWeather(Kelm::Weather weather, float timeOfDay, float windSpeed,
                               float windAngle) {
    if (!session)
        return;
    session->weather = weather;
    session->timeOfDay = timeOfDay;
    session->windSpeed = windSpeed;
    session->windAngle = windAngle;
    // This runs last so that it finds the values just stored in the session.
    UpdateWeather();
}
