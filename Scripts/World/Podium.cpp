/*
 * Stages the podium: it picks the standings to show, puts a dressed copy of the podium character
 * on each step that has a rider, and switches the view to the podium camera. Setup drives nearly
 * all of it, from the links through camera, label and old riders to the new ones, and it can run
 * again because it removes its earlier riders first. AddPodiumRider builds one figure and calls
 * back into Setup to dress it before the figure learns who it is. The camera pan is separate:
 * StartCameraPan works on the camera that TakeLinks found, so it does nothing until the links are
 * taken.
 */
#include "Scripts/World/Podium.h"

#include <algorithm>
#include <optional>

#include "Scripts/Content/Multiplayer/OnlinePlayer.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Animation/Animation.h"
#include "engine/Render/Camera.h"
#include "engine/Render/ParticleSystem.h"
#include "engine/UI/Text.h"

TAVRIN_REGISTER_COMPONENT(Podium);

namespace {

// Takes the front row as the leader, so the rows must already be sorted best first. An empty table
// gives "", which DressOffline skips when it matches jerseys.
template <typename Row>
std::string FirstRiderId(const std::vector<Row>& rows) {
    return rows.empty() ? std::string() : rows.front().riderId;
}

// A path that is not found gives an empty handle instead of a failure, so callers need to test the
// result alone.
template <typename T>
Engine::Handle<T> ChildComponent(Engine::Transform& root, const std::string& path) {
    Engine::Transform* child = root.Find(path);
    return child ? child->gameObject->GetComponent<T>() : Engine::Handle<T>();
}

}  // namespace

void Podium::Reflect(Engine::TypeBuilder<Podium>& t) {
    t.Field("PodiumCharacter", &Podium::PodiumCharacter);
}

void Podium::Start() {
    if (!linked)
        TakeLinks();
}

// Runs once, from Start or from Setup, whichever comes first, because Setup may be called before
// Start has run. A link that can't be found here stays empty, and the methods that use it test for
// that.
void Podium::TakeLinks() {
    linked = true;
    if (World* current = World::Instance())
        world = current->SelfAs<World>();
    if (CameraManager* manager = CameraManager::Instance())
        cameraManager = manager->SelfAs<CameraManager>();
    camera = ChildComponent<Engine::Camera>(*transform, CameraPath);
    if (camera && cameraManager)
        cameraManager->AddCamera(camera, false);
    firework1 = ChildComponent<Engine::ParticleSystem>(*transform, "Firework1");
    firework2 = ChildComponent<Engine::ParticleSystem>(*transform, "Firework2");
    firework3 = ChildComponent<Engine::ParticleSystem>(*transform, "Firework3");
}

// Without a session it returns before the camera, label or riders are touched. With a session it
// returns true even when the standings are empty or a step could not be filled.
bool Podium::Setup() {
    if (!linked)
        TakeLinks();
    session = world ? world->session : nullptr;
    if (!session)
        return false;
    ShowCamera();

    std::vector<Kelm::TimeResult> standings = session->TimeResultsSorted();
    const auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    const std::shared_ptr<Kelm::RaceResult> result = racing ? racing->raceResult : nullptr;
    Leaders leaders;
    // Jerseys are worked out for offline races alone, as online riders wear the kit of their own
    // record. The order general, sprint, mountains, youth matters: DressOffline uses the same
    // index into the race's competitions.
    if (result && !session->online) {
        leaders = {FirstRiderId(result->gcResults), FirstRiderId(result->sprintResults),
                   FirstRiderId(result->mountainsResults), FirstRiderId(result->youthResults)};
    }

    // The general classification needs a race result. Without one, GC mode falls through to the
    // session's own order and name, and no fireworks play.
    if (mode == Kelm::PodiumMode::GC && result) {
        standings = result->gcResults;
        PlayFireworks();
        const std::shared_ptr<Kelm::Race> root = racing->RootRace();
        // A root race named "Tour" gives "Tour - General Classification"; without a root race the
        // suffix stands alone.
        SetLabel((root ? root->name : std::string()) + GCLabelSuffix);
    } else {
        SetLabel(session->FullName());
    }

    ClearPodiumPlayers();
    // Two finishers fill places 1 and 2, and an empty list skips the loop.
    const int places = static_cast<int>(std::min<std::size_t>(standings.size(), 3));
    for (int place = 1; place <= places; ++place) {
        // Places count from 1 to match the marker names, rows from 0.
        const Kelm::TimeResult& row = standings[static_cast<std::size_t>(place - 1)];
        std::shared_ptr<Kelm::Rider> rider = RiderOfRow(row);
        // A rider deleted since the race, or a row of an unknown id: the step stays empty.
        if (!rider) {
            Engine::Log::Warning("Podium place {} has no rider (id \"{}\"); the step stays empty",
                                 place, row.riderId);
            continue;
        }
        const std::shared_ptr<Kelm::OnlinePlayer> online =
            session->online ? row.onlinePlayer : nullptr;
        // The lambda captures locals by reference, which holds because AddPodiumRider calls it
        // before returning and does not keep it.
        Engine::Handle<Player> placed = AddPodiumRider(rider, place, [&](Player& player) {
            // In an online session RiderOfRow gives a rider only when the row has an online
            // record, so the offline branch is reached by offline sessions alone.
            if (online) {
                player.KitOverrideRoad = online->kit.Clone();
                player.KitOverrideTT = online->ttKit.Clone();
                player.HelmetOverride = "";
                player.EyewearOverride = online->kit.eyewear;
            } else {
                DressOffline(player, *rider, leaders);
            }
            player.PodiumMode = true;
            World::ForceHighestLOD(player.gameObject->transform);
            // The highest detail level is forced now and once more after LodRepeatDelay. The
            // routine gets a handle rather than the reference, as the figure may be destroyed
            // during the wait.
            StartRoutine(ForceHighestLODAfter(player.SelfAs<Player>(), LodRepeatDelay));
        });
        if (!placed)
            continue;
        podiumPlayers.push_back(placed);
        // The winner's clip belongs to place 1. If that step stays empty, nobody plays it and the
        // second rider is not moved up.
        if (place == 1)
            PlayWinnerAnimation(*placed);
    }
    return true;
}

void Podium::ShowCamera() {
    CameraManager* manager = cameraManager.Get();
    if (manager == nullptr || !camera)
        return;
    const std::vector<Engine::Handle<Engine::Camera>> listed = manager->Cameras();
    // TakeLinks has normally listed the camera already. It is added again only when the manager's
    // list no longer holds it, which avoids a second entry.
    if (std::find(listed.begin(), listed.end(), camera) == listed.end())
        manager->AddCamera(camera, false);
    manager->TVMode = false;
    manager->SetCamera(camera, false, false);
}

void Podium::SetLabel(const std::string& text) {
    if (Engine::Handle<Engine::Text> label = ChildComponent<Engine::Text>(*transform, LabelPath))
        label->SetPlainText(text);
}

void Podium::PlayFireworks() {
    for (const Engine::Handle<Engine::ParticleSystem>* firework :
         {&firework1, &firework2, &firework3}) {
        if (Engine::ParticleSystem* system = firework->Get())
            system->Play();
    }
}

// Handles of figures that are already gone resolve to null and are skipped. Emptying the list
// keeps a repeated Setup from stacking new riders on old ones.
void Podium::ClearPodiumPlayers() {
    for (const Engine::Handle<Player>& placed : podiumPlayers) {
        if (Player* player = placed.Get())
            gameObject->Owner().Destroy(*player->gameObject);
    }
    podiumPlayers.clear();
}

// Online rows carry their rider in the online record, while offline rows name it by id. Null means
// the step stays empty, and an empty id is not looked up at all.
std::shared_ptr<Kelm::Rider> Podium::RiderOfRow(const Kelm::TimeResult& row) const {
    if (session && session->online)
        return row.onlinePlayer ? row.onlinePlayer->rider : nullptr;
    return row.riderId.empty() ? nullptr : row.Rider();
}

void Podium::DressOffline(Player& player, const Kelm::Rider& rider, const Leaders& leaders) const {
    player.HelmetOverride = "";
    const std::shared_ptr<Kelm::Team> team = rider.team();
    player.EyewearOverride =
        team && !team->kit.eyewear.empty() ? team->kit.eyewear : DefaultEyewear;
    const auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(session);
    const std::shared_ptr<Kelm::Race> root = racing ? racing->RootRace() : nullptr;
    if (!root)
        return;
    // Youth first and general last: the general leader's jersey wins over the others.
    for (std::size_t index = leaders.size(); index-- > 0;) {
        if (!leaders[index].empty() && leaders[index] == rider.id &&
            index < root->competitions.size())
            player.CompetitionJersey = root->competitions[index];
    }
}

void Podium::PlayWinnerAnimation(Player& winner) const {
    Engine::Handle<Engine::Animation> animation =
        winner.gameObject->GetComponentInChildren<Engine::Animation>(true);
    if (!animation)
        return;
    Engine::AnimationState* state = animation->GetState(WinnerClip);
    if (state == nullptr) {
        Engine::Log::Warning("The podium winner has no animation {}", WinnerClip);
        return;
    }
    // The layer is set before the fade starts, so the clip begins on WinnerLayer.
    state->layer = WinnerLayer;
    animation->CrossFade(WinnerClip);
}

Engine::Routine Podium::ForceHighestLODAfter(Engine::Handle<Player> player, float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    if (Player* placed = player.Get())
        World::ForceHighestLOD(placed->gameObject->transform);
}

// Marker and character are checked before anything is kept: a missing marker returns before a copy
// is made, and a copy without a Player is destroyed again. The figure is disabled last, once it
// has been placed, dressed and identified.
Engine::Handle<Player> Podium::AddPodiumRider(
    std::shared_ptr<Kelm::Rider> rider, int pos,
    const std::function<void(Player&)>& onPlayerFirstMade) {
    Engine::Transform* marker = transform->Find("Container/Marker" + std::to_string(pos));
    if (marker == nullptr) {
        Engine::Log::Error("The podium has no marker for place {}", pos);
        return {};
    }
    Engine::Handle<Engine::GameObject> made = PodiumCharacter.Instantiate();
    if (!made) {
        Engine::Log::Error("The podium character \"{}\" could not be made", PodiumCharacter.name);
        return {};
    }
    Engine::Handle<Player> player = made->GetComponent<Player>();
    if (!player) {
        Engine::Log::Error("The podium character \"{}\" is not a rider", PodiumCharacter.name);
        gameObject->Owner().Destroy(*made);
        return {};
    }
    made->transform.SetPositionAndRotation(marker->Position(), marker->Rotation());
    made->transform.SetParent(transform, true);
    if (onPlayerFirstMade)
        onPlayerFirstMade(*player);
    const Kelm::Discipline discipline = session ? session->discipline : Kelm::Discipline::Road;
    // The team is read before the next call, which moves the rider pointer away and leaves it null
    // here.
    std::shared_ptr<Kelm::Team> team = rider ? rider->team() : nullptr;
    player->IdentifyAs(std::move(rider), std::move(team), discipline, {});
    made->name = "PodiumPlayer" + std::to_string(pos);
    player->SetEnabled(false);
    // A statue on its step: nothing rides it.
    if (Engine::Handle<RiderController> controller = made->GetComponent<RiderController>())
        controller->SetEnabled(false);
    if (Engine::Handle<RiderAI> ai = made->GetComponent<RiderAI>())
        ai->SetEnabled(false);
    if (Engine::Handle<RiderEngine> engine = made->GetComponent<RiderEngine>())
        engine->SetEnabled(false);
    return player;
}

void Podium::StartCameraPan() {
    Engine::Camera* podiumCamera = camera.Get();
    if (podiumCamera == nullptr)
        return;
    Engine::Handle<Engine::Animation> animation =
        podiumCamera->gameObject->GetComponent<Engine::Animation>();
    if (!animation || animation->GetState(CameraPanClip) == nullptr) {
        Engine::Log::Warning("The podium camera has no animation {}", CameraPanClip);
        return;
    }
    // Stopping first makes a pan that is still running begin again from its start.
    animation->Stop(CameraPanClip);
    animation->Play(CameraPanClip);
}
