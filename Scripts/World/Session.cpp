/*
 * Answers questions about one ride from its player list, published course order and finishing
 * rows, and changes its active rider, timer and rider list. Course order and bunches sit behind
 * shared pointers that are replaced whole, so a reader that holds the pointer keeps its list while
 * the worker publishes the next. Queries that walk the player list skip handles whose rider is
 * gone, so their results can be shorter than that list. Elapsed time stays 0 until StartTimer has
 * run, and a change to the rider list has to be published to the worker, as RemovePlayer does.
 */
#include "Scripts/World/Session.h"

#include <algorithm>
#include <cctype>

#include "Scripts/Content/Map.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Route.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/Routes/GameSpline.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/World.h"

namespace Kelm {

namespace {

// Text order of the display lists: letters compared without case first, as the invariant
// culture does, then by code point so that the order is total.
bool CultureLess(const std::string& a, const std::string& b) {
    // Taking an unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
    // which would be undefined behaviour.
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    const bool less = std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
    const bool greater = std::lexicographical_compare(
        b.begin(), b.end(), a.begin(), a.end(),
        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
    // Both are false when the texts differ in case alone or not at all. The plain comparison then
    // decides, so "Abc" comes before "abc".
    if (less || greater)
        return less;
    return a < b;
}

// Builds keys that put the career team first and riders without a team behind names that begin
// with an earlier letter than Z. A career team called "Alba" gets "00000AAAAAAAAlba", and digits
// sort below letters.
std::string TeamSortText(const Team* team, const std::string& careerTeamId) {
    if (team == nullptr)
        return "ZZZZZZZZZZ";
    // Without a career the id is empty, and a team whose own id is empty must not pass for the
    // career team.
    if (!careerTeamId.empty() && team->id == careerTeamId)
        return "00000AAAAAAA" + team->name;
    return team->name;
}

// A missing team gives the empty id, so two riders without a team compare as being in the same
// one.
std::string TeamIdOf(const Team* team) {
    return team == nullptr ? std::string() : team->id;
}

}  // namespace

Session::Session(std::shared_ptr<Map> map, std::shared_ptr<Route> route, SessionType type,
                 Discipline discipline, float timeOfDay, Weather weather)
    : map(std::move(map)),
      route(std::move(route)),
      timeOfDay(timeOfDay),
      weather(weather),
      type(type),
      discipline(discipline) {}

Session::~Session() {
    // The worker thread, when there is one, is joined here before anything it reads goes.
    StopWorkerThread();
}

// The atomic store pairs with the atomic load in PlayersSorted(). A plain access on either side
// would be a data race between the worker and the main thread.
void Session::SetPlayersSorted(PlayerList list) {
    std::atomic_store(&playersSorted, std::shared_ptr<const PlayerList>(
                                          std::make_shared<PlayerList>(std::move(list))));
}

void Session::SetBunches(BunchList list) {
    std::atomic_store(
        &bunches, std::shared_ptr<const BunchList>(std::make_shared<BunchList>(std::move(list))));
}

std::string Session::CareerTeamId() {
    const Vendor* store = Vendor::Instance();
    if (store == nullptr || !store->myPlayerData)
        return "";
    return store->myPlayerData->campaign.teamId;
}

// Latches: once the object has been found, the search by name stops and the answer stays true even
// if that object goes away later.
bool Session::ActuallyReady() {
    if (!_actuallyReady)
        _actuallyReady = Engine::Runtime::Current().Find("RouteSpline").Alive();
    return _actuallyReady;
}

std::string Session::FullNamePrefix() const {
    return online ? "Free Ride" : "Training";
}

std::string Session::FullName() const {
    return FullNamePrefix() + " - " + (route ? route->name : "") + " - " + (map ? map->name : "");
}

// An empty bunch list also counts as finished, and the list starts out empty, so this is true
// until the first bunches are published.
bool Session::EveryoneFinished() const {
    return static_cast<int>(results.size()) >= playersTotal || Bunches()->empty();
}

Engine::Handle<Engine::GameObject> Session::MyPlayerGob() {
    return Engine::Runtime::Current().Find("MyPlayer");
}

// Falls back to the own rider while none is selected; PlayerSelected() tells the two cases apart.
Engine::Handle<Player> Session::ActivePlayer() const {
    return activePlayer ? activePlayer : myPlayer;
}

void Session::SetActivePlayer(Engine::Handle<Player> player) {
    activePlayer = player;
    const Player* chosen = player.Get();
    const std::string teamId = TeamIdOf(chosen ? chosen->team.get() : nullptr);
    // A rider from outside the career team would be left out by the team filter, so the list is
    // widened to all. With no career, a null handle or a rider without a team has the same empty
    // id, and the filter stays as it is.
    if (teamId != CareerTeamId()) {
        if (RideScreens* screens = RideScreens::Current())
            screens->SetRidersFilter(RidersMenuFilter::All);
    }
}

bool Session::PlayerSelected() const {
    return activePlayer.Alive();
}

Engine::Handle<Player> Session::FrontPlayer() const {
    // Holding the pointer keeps this list alive if another one is published between the empty
    // check and front().
    std::shared_ptr<const PlayerList> sorted = PlayersSorted();
    return sorted->empty() ? Engine::Handle<Player>() : sorted->front();
}

double Session::SecsUntilNextRiderRamp() const {
    if (lastStartedRamp <= 0 || RidersToStartRamp() <= 0)
        return 0;
    // With a rate of 30, a last start at 100 and a clock at 112, 18 seconds remain. The value is
    // not clamped, so it turns negative once the interval has passed.
    return World::StartRampRate - (Engine::Time::TimeSinceStart() - lastStartedRamp);
}

Session::PlayerList Session::UnfinishedPlayers() const {
    PlayerList unfinished;
    for (const Engine::Handle<Player>& handle : players) {
        const Player* player = handle.Get();
        if (player == nullptr)
            continue;
        // A rider without an AI counts as unfinished.
        if (const RiderAI* ai = player->riderAI.Get(); ai != nullptr && ai->finished)
            continue;
        unfinished.push_back(handle);
    }
    return unfinished;
}

Session::PlayerList Session::PlayersOnCourse() const {
    PlayerList onCourse;
    for (const Engine::Handle<Player>& handle : UnfinishedPlayers()) {
        const RiderController* controller = handle->riderController.Get();
        // Without a route spline nobody is on course and the result is empty. The handle needs no
        // check here, because UnfinishedPlayers() has dropped the dead ones.
        if (controller == nullptr || !spline || !(controller->CurrentSpline() == spline))
            continue;
        onCourse.push_back(handle);
    }
    return onCourse;
}

Session::PlayerList Session::PlayersSortedTeam() const {
    const std::string careerTeamId = CareerTeamId();
    const Player* own = myPlayer.Get();
    const Rider* ownRider = own ? own->rider.get() : nullptr;
    std::vector<std::pair<std::string, Engine::Handle<Player>>> keyed;
    for (const Engine::Handle<Player>& handle : players) {
        const Player* player = handle.Get();
        if (player == nullptr)
            continue;
        // The own rider's key beats the career team's at the sixth character, '0' against 'A'. The
        // null check stops players without a rider record from matching an own rider that does not
        // exist.
        std::string text = (ownRider != nullptr && player->rider.get() == ownRider)
                               ? std::string("000000000")
                               : TeamSortText(player->team.get(), careerTeamId);
        keyed.emplace_back(std::move(text), handle);
    }
    // Riders of one team share a key, and std::sort does not keep equal entries in their earlier
    // order, so the order within a team is not defined.
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return CultureLess(a.first, b.first); });
    PlayerList sorted;
    for (auto& entry : keyed)
        sorted.push_back(entry.second);
    return sorted;
}

std::vector<std::shared_ptr<Team>> Session::TeamsSorted() const {
    const std::string careerTeamId = CareerTeamId();
    // Sorts a copy, so the order of the session's own team list is kept.
    std::vector<std::shared_ptr<Team>> sorted = teams;
    std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        return CultureLess(TeamSortText(a.get(), careerTeamId),
                           TeamSortText(b.get(), careerTeamId));
    });
    return sorted;
}

bool Session::CanCommandRiders() const {
    if (type != SessionType::Racing)
        return true;
    // The role is read only when there is a rider: PlayingAsTeamCar() is true exactly when it is
    // null, and that ends the test first.
    return PlayingAsTeamCar() || rider->role == TeamRole::RoadCaptain;
}

// A rider without an AI counts as not rolled out and holds the answer at false, while a list with
// no living riders gives true.
bool Session::AllRidersRolledOut() const {
    for (const Engine::Handle<Player>& handle : players) {
        const Player* player = handle.Get();
        if (player == nullptr)
            continue;
        const RiderAI* ai = player->riderAI.Get();
        if (ai == nullptr || !ai->rolledOut)
            return false;
    }
    return true;
}

double Session::GetTimeElapsed() const {
    return Started() ? Engine::Time::TimeSinceStart() - startTime : 0.0;
}

// Dead handles are skipped, so positions in the result need not match positions in the bunch.
std::vector<std::shared_ptr<Rider>> Session::GetRidersFromBunch(const Bunch& bunch) const {
    std::vector<std::shared_ptr<Rider>> found;
    for (const Engine::Handle<Player>& handle : bunch.players) {
        if (const Player* player = handle.Get())
            found.push_back(player->rider);
    }
    return found;
}

// Teams are matched by id and not by pointer, so separate copies of one team record still match. A
// null team selects the riders who have none.
Session::PlayerList Session::GetPlayersOfTeam(const std::shared_ptr<Team>& team) const {
    const std::string teamId = TeamIdOf(team.get());
    PlayerList found;
    for (const Engine::Handle<Player>& handle : players) {
        const Player* player = handle.Get();
        if (player != nullptr && TeamIdOf(player->team.get()) == teamId)
            found.push_back(handle);
    }
    return found;
}

Session::PlayerList Session::GetPlayersOfTeamActive(const std::shared_ptr<Team>& team) const {
    PlayerList found;
    for (const Engine::Handle<Player>& handle : GetPlayersOfTeam(team)) {
        const RiderAI* ai = handle->riderAI.Get();
        if (ai == nullptr || !ai->finished)
            found.push_back(handle);
    }
    return found;
}

bool Session::IsPlayerFrontOfBunch(const Engine::Handle<Player>& player) const {
    if (!player)
        return false;
    for (const std::shared_ptr<const Bunch>& bunch : *Bunches()) {
        const auto& riders = bunch->players;
        if (std::find(riders.begin(), riders.end(), player) != riders.end())
            return riders.front() == player;
    }
    return false;
}

bool Session::GetHasOpponents() const {
    const Team* reference = nullptr;
    for (const Engine::Handle<Player>& handle : players) {
        const Player* player = handle.Get();
        if (player == nullptr)
            continue;
        const Team* team = player->team.get();
        if (reference == nullptr) {
            reference = team;
            continue;
        }
        if (TeamIdOf(team) != TeamIdOf(reference))
            return true;
    }
    return false;
}

// Takes both clocks: the calendar time dates the saved activity, and the engine time is what
// GetTimeElapsed() subtracts and Started() tests.
void Session::StartTimer() {
    startDateTime = Engine::DateTime::Now();
    startTime = Engine::Time::TimeSinceStart();
}

// The rider leaves the list and the worker's inputs before its object is destroyed, so the newly
// published inputs no longer name it. For a handle that is already dead only the destruction is
// skipped.
void Session::RemovePlayer(const Engine::Handle<Player>& player) {
    std::erase(players, player);
    PublishWorkerInputs();
    if (Player* target = player.Get())
        target->gameObject->Owner().Destroy(*target->gameObject);
}

}  // namespace Kelm
