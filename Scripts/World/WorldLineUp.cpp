// Line-up, roll-out and the time-trial start ramps of an offline ride.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/GameRandom.h"
#include "Scripts/Presentation/CameraManager.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Riders/RiderEngine.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/Routes/SplineMaker.h"
#include "Scripts/World/MenuScreens.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/World.h"
#include "engine/Render/Camera.h"
#include "engine/Spline/SplineFollower.h"
#include "engine/UI/UIAnimation.h"

namespace {

using Engine::Handle;
using Engine::Vector3;

// Places the riders of an offline session at the start and then gets them moving. LineUpRiders
// sorts a race's riders, stands them on a road grid or at the start tent and, in a racing time
// trial, brings the first starter onto the ramp. RollOut sends a training group off at once, and a
// race after a countdown. The ramp alternates between two steps, bringing a starter up and sending
// it off, with its state kept in the racing session. After each wait the routines compare session
// with the one they were given and stop if it has changed.
constexpr float GridRowSpacing = 1.5f;
constexpr float GridLaneSpacing = 0.8f;
constexpr float GridRowJitter = 0.5f;
constexpr float TeamRampSpacing = 0.3f;
constexpr float ShowOnRampAfter = 1.5f;
// Only the wait in RaceRollOutDelayed uses this. The countdown animation runs beside it without
// being told the length, so the two have to be changed together.
constexpr float CountdownSeconds = 3.0f;
constexpr const char* StartTentName = "RF_StartTent";
constexpr const char* TentSpawnPath = "Tent/Spawn";

Kelm::RaceFormat FormatOf(const Kelm::SessionRacing& racing) {
    return racing.Format();
}

// A rider without a team yields an empty id, which callers must not take for a match with another
// empty id.
std::string TeamIdOf(const Player& player) {
    return player.team ? player.team->id : std::string();
}

void SendCommand(const Player& player, RiderAICommand command) {
    player.gameObject->SendMessage("OnCommand", command);
}

void SendCommandToAll(const Kelm::Session::PlayerList& players, RiderAICommand command) {
    for (const Handle<Player>& handle : players) {
        if (const Player* player = handle.Get())
            SendCommand(*player, command);
    }
}

// Sorts riders by a key, smallest first; riders that compare equal keep no particular order.
template <typename Key>
void SortPlayersBy(Kelm::Session::PlayerList& players, Key key) {
    // decltype does not evaluate its operand, so front() is not really called and an empty list
    // does no harm.
    std::vector<std::pair<decltype(key(*players.front())), Handle<Player>>> keyed;
    for (const Handle<Player>& handle : players) {
        if (const Player* player = handle.Get())
            keyed.emplace_back(key(*player), handle);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    players.clear();
    for (auto& entry : keyed)
        players.push_back(std::move(entry.second));
}

// The start order of a race: a stage after the general classification of the stage before
// (last first, riders without a place ahead of all), a time trial with the career team last.
void SortStartOrder(Kelm::SessionRacing& racing) {
    if (!racing.race || racing.players.empty())
        return;
    // A stage returns from inside this branch whether or not a classification exists, so the
    // career-team order below applies only to races of another type.
    if (racing.race->type == Kelm::RaceTypes::Stage) {
        const std::shared_ptr<Kelm::RaceStage> stage = racing.stage();
        const Kelm::RaceStage* last = stage ? stage->LastStage() : nullptr;
        const std::optional<Kelm::RaceStage::RiderList> gc =
            last ? last->ClassificationGCRiders() : std::nullopt;
        if (!gc)
            return;
        // The key is the rider's index in the classification, or -1 without a place. With A, B, C
        // classified and D not, the keys 0, 1, 2 and -1 give the list D, A, B, C. The individual
        // ramp reads it from the back, so C starts first; the road grid reverses it, so C gets
        // distance 0 and D stands furthest along.
        SortPlayersBy(racing.players, [&gc](const Player& player) {
            for (std::size_t i = 0; i < gc->size(); ++i) {
                const auto& rider = (*gc)[i];
                if (rider && player.rider && rider->id == player.rider->id)
                    return static_cast<int>(i);
            }
            return -1;
        });
        return;
    }
    if (racing.discipline != Kelm::Discipline::TimeTrial)
        return;
    const std::string careerTeamId = Kelm::Session::CareerTeamId();
    SortPlayersBy(racing.players, [&careerTeamId](const Player& player) {
        // Without a career team the id is empty and would equal that of every rider without a
        // team, hence the check before the comparison.
        return !careerTeamId.empty() && TeamIdOf(player) == careerTeamId ? 1 : 0;
    });
}

// Both line-ups call this so that a rider placed at the start has its WPKG at zero. A rider
// without an engine is left as it is.
void HoldForStart(const Player& player) {
    if (auto engine = player.gameObject->GetComponent<RiderEngine>())
        engine->SetWPKG(0);
}

}  // namespace

// --- Line-up ---

void World::LineUpRiders() {
    const std::shared_ptr<Kelm::Session> lining = session;
    if (!lining || lining->online)
        return;
    const auto racing = std::dynamic_pointer_cast<Kelm::SessionRacing>(lining);
    if (racing)
        SortStartOrder(*racing);
    // The copy is taken after the start order is set and before LineUpRidersRoad reverses players,
    // so on the road the two lists end up in opposite orders.
    lining->originPlayers = lining->players;
    if (lining->discipline == Kelm::Discipline::TimeTrial) {
        LineUpRidersTT();
        // The ramp is still empty at this point, so this call brings the first starter up. The
        // call after the countdown is the one that sends it off.
        if (racing)
            NextRamp();
    } else {
        LineUpRidersRoad();
    }
    // AddCampaignRider switched the triggers off while the riders stood together at the start of
    // the route. They go live again only now, when the placing is over.
    for (const Handle<Player>& handle : lining->players) {
        if (Player* player = handle.Get()) {
            player->LinedUp = true;
            player->SetTriggersLive(true);
        }
    }
}

// Fills the road in rows from the left limit to the right, the first row at distance 0 and each
// further row 1.5 along the spline. With a RoadWidth of 5 the first row stands at -2.5, -1.7,
// -0.9, -0.1, 0.7, 1.5 and 2.3; the next step, 3.1, passes the edge of 2.5 and opens a new row.
void World::LineUpRidersRoad() {
    if (!session)
        return;
    Kelm::Session::PlayerList& players = session->players;
    std::reverse(players.begin(), players.end());
    const float edge = RoadWidth / 2.0f;
    float distance = 0;
    float lateral = -edge;
    for (const Handle<Player>& handle : players) {
        Player* player = handle.Get();
        RiderController* controller = player ? player->riderController.Get() : nullptr;
        // Skipping before lateral moves on means that a rider without a controller leaves no gap
        // in the grid.
        if (controller == nullptr)
            continue;
        HoldForStart(*player);
        controller->roadOffset = Vector3(lateral, 0, 0);
        Engine::SplineFollower* follower = controller->MouseController();
        // The distance has to be set before the rotation is read below, because the rider is
        // turned to face the way its follower faces at that point of the route.
        if (follower != nullptr)
            follower->SetDistance(distance);
        controller->InitializePositions();
        controller->breakingForce = 1;
        controller->SetRiderPositionRoadOffset(controller->roadOffset);
        if (follower != nullptr)
            controller->transform->SetRotation(
                Engine::Quaternion::LookRotation(follower->transform->Forward()));
        lateral += GridLaneSpacing;
        if (lateral > edge) {
            distance += GridRowSpacing;
            // Later rows begin up to 0.5 in from the edge, so the lanes of successive rows do not
            // line up exactly.
            lateral = -edge + GameRandom::Range(0.0f, GridRowJitter);
        }
    }
}

// Stands every rider that has a controller on the tent's one spawn point, so they overlap until
// the ramp takes them. Without a tent or its spawn child, no rider is moved or changed.
void World::LineUpRidersTT() {
    if (!session)
        return;
    Handle<Engine::GameObject> tent = gameObject->Owner().Find(StartTentName);
    const Engine::Transform* spawn = tent ? tent->transform.Find(TentSpawnPath) : nullptr;
    if (spawn == nullptr) {
        Engine::Log::Warning("There is no start tent; the time-trial riders are not placed");
        return;
    }
    const bool race = session->type == Kelm::SessionType::Racing;
    GameSpline* spline = session->spline.Get();
    // All riders share the spawn point, so the closest place on the spline is searched for once.
    // The 0 is not used, as SetMouseTF is skipped without a spline.
    const float tf = spline ? SplineMaker::GetClosestTFOnSpline(spawn->Position(), *spline) : 0;
    for (const Handle<Player>& handle : session->players) {
        Player* player = handle.Get();
        RiderController* controller = player ? player->riderController.Get() : nullptr;
        if (controller == nullptr)
            continue;
        HoldForStart(*player);
        if (spline != nullptr)
            controller->SetMouseTF(tf);
        // DispatchToRamp for a team adds its side steps to this offset, so it has to start from
        // zero.
        controller->roadOffset = Vector3::zero;
        controller->breakingForce = 1;
        controller->avoidanceEnabled = false;
        controller->raycastVerticalPosition = true;
        player->transform->SetPosition(spawn->Position());
        player->transform->SetRotation(spawn->Rotation());
        // In a race only the player's own rider stays shown. The others are switched on again by
        // ToggleDelayed when their turn on the ramp comes.
        if (race)
            player->Toggle(handle == session->myPlayer);
    }
}

// --- Roll-out ---

void World::RollOut() {
    // The local copy keeps the session alive to the end of the method, even if a listener makes
    // the world drop it.
    const std::shared_ptr<Kelm::Session> rolling = session;
    if (!rolling || rolling->online || rolling->rollOutPressed)
        return;
    rolling->rollOutPressed = true;
    MenuScreens* menus = MenuScreens::Main();
    if (menus != nullptr)
        menus->Click();
    if (rolling->type == Kelm::SessionType::Racing)
        RaceRollOut();
    else
        TrainingRollOut();
    if (menus != nullptr) {
        menus->HideMenu("Rollout");
        menus->ShowMenu("Ingame");
    }
    if (!rolling->PlayingAsTeamCar()) {
        if (CameraManager* cameras = CameraManager::Instance()) {
            cameras->TVMode = false;
            if (Handle<Engine::Camera> main = cameras->FindCamera("Main Camera")) {
                // A camera the manager already knows is only made active. Otherwise the scene
                // object of that name is looked up and its camera is added to the manager.
                cameras->activeCamera = main;
            } else if (Handle<Engine::GameObject> object =
                           gameObject->Owner().Find("Main Camera")) {
                if (Handle<Engine::Camera> camera = object->GetComponent<Engine::Camera>())
                    cameras->AddCamera(camera, true);
            }
        }
    }
    // A listener may add another; only those there now hear this start.
    const std::vector<std::function<void()>> listeners = rolling->onSessionStarted;
    // In training the timer is already running when the listeners are called. In a race they are
    // called while the countdown still runs, before the timer starts.
    for (const std::function<void()>& listener : listeners) {
        if (listener)
            listener();
    }
}

void World::TrainingRollOut() {
    if (!session)
        return;
    SendCommandToAll(session->players, RiderAICommand::TrainingRollout);
    session->StartTimer();
}

void World::RaceRollOut() {
    if (!racingSession)
        return;
    if (MenuScreens* menus = MenuScreens::Main()) {
        menus->ShowMenu("Countdown");
        if (Engine::GameObject* countdown = menus->GetMenu("Countdown")) {
            if (auto animation = countdown->GetComponent<Engine::UIAnimation>()) {
                animation->Stop();
                animation->Play("CountdownRace");
            }
        }
    }
    // The session is handed over by value, so the routine holds its own reference through the
    // waits, even if racingSession is replaced meanwhile.
    StartRoutine(RaceRollOutDelayed(racingSession));
}

Engine::Routine World::RaceRollOutDelayed(std::shared_ptr<Kelm::SessionRacing> racing) {
    co_await Engine::WaitForSeconds{CountdownSeconds};
    // The ride may have been left or replaced during the countdown. Going on would send commands
    // and start a timer for a session that is no longer current.
    if (session != racing)
        co_return;
    if (MenuScreens* menus = MenuScreens::Main())
        menus->HideMenu("Countdown");
    if (racing->discipline != Kelm::Discipline::TimeTrial) {
        SendCommandToAll(racing->players, RiderAICommand::RaceRollout);
        racing->StartTimer();
        co_return;
    }
    // Only an individual time trial has a playerOnRamp. A team on the ramp is kept in teamOnRamp,
    // so a team start goes ahead without this wait.
    if (Handle<Player> onRamp = racing->playerOnRamp) {
        // The first start waits for its rider on the ramp, but not for ever.
        const double since = Engine::Time::TimeSinceStart();
        co_await Engine::WaitUntil{[onRamp, since] {
            const Player* player = onRamp.Get();
            RiderAI* ai = player ? player->riderAI.Get() : nullptr;
            // A rider that has disappeared counts as ready, because otherwise the wait could not
            // end. since is taken after the countdown, so the countdown does not use up the
            // rider's time.
            return ai == nullptr || ai->ReadyToStartOrTimedOut(since);
        }};
        if (session != racing)
            co_return;
    }
    // The first starter is on the ramp since the line-up, so this call sends it off and schedules
    // the next one. The race clock starts right after it.
    NextRamp();
    racing->StartTimer();
}

// --- Time-trial ramps ---

void World::NextRamp() {
    if (!racingSession)
        return;
    switch (FormatOf(*racingSession)) {
        case Kelm::RaceFormat::IndividualTimeTrial:
            NextRiderRamp();
            break;
        case Kelm::RaceFormat::TeamTimeTrial:
            NextTeamRamp();
            break;
        default:
            break;
    }
}

void World::NextRiderRamp() {
    const std::shared_ptr<Kelm::SessionRacing> racing = racingSession;
    if (!racing)
        return;
    if (racing->playerOnRamp) {
        if (racing->playerOnRampStarted) {
            // Nobody followed the last rider onto the ramp: the riders still counted as
            // waiting are gone, and a start must never send the same rider off twice.
            Engine::Log::Warning("{} riders left the time trial before their start",
                                 racing->RidersToStartRamp());
            racing->ridersStartedRamp = racing->playersTotal;
            return;
        }
        // The flag remains set until DispatchToRamp brings up another rider. A further call before
        // that takes the branch above, which closes the starts.
        racing->playerOnRampStarted = true;
        DispatchFromRamp(racing->playerOnRamp);
        // DispatchFromRamp has already counted this rider as started, so the last one schedules no
        // successor.
        if (racing->RidersToStartRamp() > 0)
            StartRoutine(DispatchNextToRampAfter(racing, false));
        return;
    }
    if (!racing->players.empty())
        DispatchToRamp(racing->players.back());
}

// Leaves DispatchRate seconds between a send-off and the next starter coming up. If no rider is
// left to bring up, the one already sent stays in playerOnRamp.
Engine::Routine World::DispatchNextToRampAfter(std::shared_ptr<Kelm::SessionRacing> racing,
                                               bool teams) {
    co_await Engine::WaitForSeconds{DispatchRate};
    if (session != racing)
        co_return;
    if (teams) {
        const std::vector<std::shared_ptr<Kelm::Team>> sorted = racing->TeamsSorted();
        // The count of teams gone is also the index of the next one: after the first send-off it
        // is 1 and picks the second team. This holds only while TeamsSorted gives the same order
        // on each call.
        const auto next = static_cast<std::size_t>(racing->teamsStartedRamp);
        if (next < sorted.size())
            DispatchToRamp(sorted[next]);
        co_return;
    }
    // The start order runs from the back of the list.
    for (auto it = racing->players.rbegin(); it != racing->players.rend(); ++it) {
        const Player* player = it->Get();
        const RiderAI* ai = player ? player->riderAI.Get() : nullptr;
        // Riders that are gone or have no AI are passed over, and DispatchedToRamp keeps one that
        // was already brought up from being chosen again.
        if (ai != nullptr && !ai->DispatchedToRamp) {
            DispatchToRamp(*it);
            co_return;
        }
    }
}

void World::DispatchToRamp(const Handle<Player>& handle) {
    Player* player = handle.Get();
    RiderAI* ai = player ? player->riderAI.Get() : nullptr;
    if (!racingSession || ai == nullptr || ai->rolledOut)
        return;
    player->ToggleDelayed(true, ShowOnRampAfter);
    ai->DispatchedToRamp = true;
    ai->RampRollup();
    // The rider and the cleared flag belong together. With the old flag left set, NextRiderRamp
    // would take the newcomer for a rider already sent off.
    racingSession->playerOnRamp = handle;
    racingSession->playerOnRampStarted = false;
}

void World::DispatchFromRamp(const Handle<Player>& handle) {
    if (!racingSession)
        return;
    if (const Player* player = handle.Get())
        SendCommand(*player, RiderAICommand::RaceRollout);
    // The start is counted even if the rider no longer exists, so that the number still to start
    // goes down.
    racingSession->ridersStartedRamp += 1;
    racingSession->lastStartedRamp = Engine::Time::TimeSinceStart();
}

void World::NextTeamRamp() {
    const std::shared_ptr<Kelm::SessionRacing> racing = racingSession;
    if (!racing)
        return;
    if (racing->teamOnRamp) {
        DispatchFromRamp(racing->teamOnRamp);
        // The test counts riders, not teams, which is why the team send-off adds to
        // ridersStartedRamp once for each member.
        if (racing->RidersToStartRamp() > 0)
            StartRoutine(DispatchNextToRampAfter(racing, true));
        return;
    }
    // Teams are taken from the front of their sorted list, unlike single riders, who are taken
    // from the back of theirs.
    const std::vector<std::shared_ptr<Kelm::Team>> sorted = racing->TeamsSorted();
    if (!sorted.empty())
        DispatchToRamp(sorted.front());
}

void World::DispatchToRamp(const std::shared_ptr<Kelm::Team>& team) {
    if (!racingSession)
        return;
    int count = 0;
    for (const Handle<Player>& handle : racingSession->GetPlayersOfTeam(team)) {
        Player* player = handle.Get();
        RiderAI* ai = player->riderAI.Get();
        // Skipped riders do not advance count, so those who do come up stand without gaps.
        if (ai == nullptr || ai->rolledOut)
            continue;
        // Side by side across the ramp: 0, -0.3, +0.6, -0.9, ...
        if (RiderController* controller = player->riderController.Get()) {
            const float side = count % 2 == 0 ? 1.0f : -1.0f;
            controller->roadOffset.x += side * TeamRampSpacing * static_cast<float>(count);
        }
        player->ToggleDelayed(true, ShowOnRampAfter);
        ai->DispatchedToRamp = true;
        ai->RampRollup();
        ++count;
    }
    racingSession->teamOnRamp = team;
}

void World::DispatchFromRamp(const std::shared_ptr<Kelm::Team>& team) {
    if (!racingSession)
        return;
    for (const Handle<Player>& handle : racingSession->GetPlayersOfTeam(team)) {
        SendCommand(*handle, RiderAICommand::RaceRollout);
        racingSession->ridersStartedRamp += 1;
    }
    racingSession->teamsStartedTT.push_back(team);
    // DispatchNextToRampAfter uses this as its index, so it has to grow by exactly one for each
    // team sent off.
    racingSession->teamsStartedRamp += 1;
    racingSession->lastStartedRamp = Engine::Time::TimeSinceStart();
}
