// Finishing rows, points at the sprint and mountain lines, and the four classifications a
// stage of a stage race hands to its race result.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "Scripts/Content/Campaign.h"
#include "Scripts/Content/Career/Challenge.h"
#include "Scripts/Content/IntRange.h"
#include "Scripts/Content/LinePoints.h"
#include "Scripts/Content/PlayerData.h"
#include "Scripts/Content/Race.h"
#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/RaceStage.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Riders/RiderAI.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "Scripts/World/RideScreens.h"
#include "Scripts/World/Session.h"
#include "Scripts/World/SessionRacing.h"

namespace Kelm {

namespace {

// Competitions by their place in a race's list.
constexpr std::size_t SprintCompetition = 1;
constexpr std::size_t MountainsCompetition = 2;
constexpr std::size_t YouthCompetition = 3;
// Compared with the age rounded down, so a rider aged 26.9 still counts and one aged 27.0 does
// not.
constexpr int YouthMaxAge = 26;
// Seconds taken off the first three of a road stage in the time classifications.
constexpr float StageBonus[] = {-10.0f, -6.0f, -4.0f};

// The rider's names, country and team as a row keeps them.
template <typename Row>
Row IdentityOf(const Player& player, const Rider& rider) {
    Row row;
    row.player = player.gameObject->Self();
    // Rows are looked up by this id, both for duplicates within the ride and for the previous
    // stage's standings.
    row.riderId = rider.id;
    row.firstName = rider.firstName;
    row.lastName = rider.lastName;
    row.countryCode = rider.countryCode;
    row.teamName = rider.TeamName();
    // A rider without a team leaves the row's team id at its default.
    if (const std::shared_ptr<Team> team = rider.team())
        row.teamId = team->id;
    return row;
}

// A classification row copied from a finishing row, without its type.
template <typename Row>
Row CopyIdentity(const Result& from) {
    // The time or points are not copied; the caller has to set them.
    Row row;
    row.player = from.player;
    row.riderId = from.riderId;
    row.firstName = from.firstName;
    row.lastName = from.lastName;
    row.countryCode = from.countryCode;
    row.teamName = from.teamName;
    row.teamId = from.teamId;
    return row;
}

// The stage being raced with its stage race; none outside a stage of a stored stage race.
struct StageContext {
    // Set in every context CurrentStage returns, which is why Enabled reads it without a check.
    std::shared_ptr<Race> stageRace;
    // The previous stage's stored result; null for stage 1 or a stage not run yet.
    std::shared_ptr<RaceResult> previous;

    // A race whose list is too short does not hold the competition: a list of two entries can have
    // the sprint at index 1 but no mountains at 2.
    bool Enabled(std::size_t competition) const {
        return competition < stageRace->competitions.size() &&
               stageRace->competitions[competition].enabled;
    }
};

// The session's race is a single stage, while the standings run over its parent race, so the stage
// is looked up in the parent's list to find its predecessor.
std::optional<StageContext> CurrentStage(const Session& session) {
    const auto* racing = dynamic_cast<const SessionRacing*>(&session);
    if (racing == nullptr || !racing->race || racing->race->type != RaceTypes::Stage)
        return std::nullopt;
    const std::shared_ptr<RaceStage> stage = racing->stage();
    std::shared_ptr<Race> parent = racing->race->ParentRace();
    if (!stage || !parent || !parent->IsStageRace())
        return std::nullopt;
    StageContext context{parent, nullptr};
    const std::vector<RaceStage>& stages = parent->Stages();
    for (std::size_t i = 0; i < stages.size(); ++i) {
        if (stages[i].SameStage(*stage)) {
            // One stage back is enough, because standings are cumulative: each is built by adding
            // the previous one to the day's own result. For the third stage i is 2 and stages[1]
            // is read.
            if (i > 0)
                context.previous = stages[i - 1].Results();
            break;
        }
    }
    return context;
}

// The result points into the given rows and is valid only while they live. Null rows stand for no
// previous standings and give null, so callers need no case of their own for the first stage.
template <typename Row>
const Row* RowOf(const std::vector<Row>* rows, const std::string& riderId) {
    if (rows == nullptr)
        return nullptr;
    for (const Row& row : *rows) {
        if (row.riderId == riderId)
            return &row;
    }
    return nullptr;
}

// A time classification: this stage's times plus the previous standings, with the road
// bonus for the first three of the finishing order.
std::vector<TimeResult> TimeStandings(const Session& session, const std::vector<TimeResult>* prior,
                                      bool (*takes)(const Result&)) {
    std::vector<TimeResult> standings;
    // The place is the position in which Classify added the row, not its rank by time.
    for (std::size_t place = 0; place < session.results.size(); ++place) {
        const SessionResult& row = session.results[place];
        // A row left out here still uses up its place. The best youth rider gets no bonus after
        // coming fourth overall.
        if (!takes(row))
            continue;
        TimeResult entry = CopyIdentity<TimeResult>(row);
        entry.time = row.time;
        // A rider missing from the previous standings starts with this stage's time alone, and one
        // who has no finishing row today drops out of the new standings.
        if (const TimeResult* before = RowOf(prior, row.riderId))
            entry.time += before->time;
        // The second finisher with 3600 seconds today and 7200 before ends at 3600 + 7200 - 6 =
        // 10794. From the fourth place on, and outside road races, nothing is taken off.
        if (session.discipline == Discipline::Road && place < std::size(StageBonus))
            entry.time += StageBonus[place];
        standings.push_back(std::move(entry));
    }
    // The stable sort leaves riders with equal totals in finishing order.
    std::stable_sort(standings.begin(), standings.end(),
                     [](const TimeResult& a, const TimeResult& b) { return a.time < b.time; });
    return standings;
}

std::vector<PointsResult> PointsStandings(const Session& session,
                                          const std::vector<PointsResult>* prior,
                                          int (SessionRacing::*pointsOf)(const std::string&)
                                              const) {
    // A cast to a reference throws for any other kind of session. Callers ask CurrentStage first,
    // which gives nothing unless the session is a SessionRacing.
    const auto& racing = dynamic_cast<const SessionRacing&>(session);
    std::vector<PointsResult> standings;
    for (const SessionResult& row : session.results) {
        PointsResult entry = CopyIdentity<PointsResult>(row);
        // The member pointer selects sprint or mountain points, so both standings share this code.
        // A finisher who scored nothing still gets a row with 0.
        entry.points = static_cast<float>((racing.*pointsOf)(row.riderId));
        if (const PointsResult* before = RowOf(prior, row.riderId))
            entry.points += before->points;
        standings.push_back(std::move(entry));
    }
    // Highest points come first, and ties stay in finishing order.
    std::stable_sort(
        standings.begin(), standings.end(),
        [](const PointsResult& a, const PointsResult& b) { return a.points > b.points; });
    return standings;
}

bool AnyRider(const Result&) {
    return true;
}

// A row whose rider record is not found is left out of the youth standings.
bool IsYouth(const Result& row) {
    const std::shared_ptr<Rider> rider = row.Rider();
    return rider && std::floor(rider->Age()) <= YouthMaxAge;
}

// Adds up all of the rider's rows and gives 0 when there are none. Each row is turned into an int
// before it is added, so fractions of separate rows never combine.
int PointsOf(const std::vector<PointsResult>& rows, const std::string& riderId) {
    int sum = 0;
    for (const PointsResult& row : rows) {
        if (row.riderId == riderId)
            sum += TruncateToInt(row.points);
    }
    return sum;
}

}  // namespace

// Goes by rider id, so a second object for the same rider cannot earn another row. A dead handle
// or a player without a rider gives false, which is why Classify tests for those itself.
bool Session::IsClassified(const Engine::Handle<Player>& player) const {
    const Player* object = player.Get();
    if (object == nullptr || !object->rider)
        return false;
    return std::any_of(results.begin(), results.end(),
                       [&](const SessionResult& row) { return row.riderId == object->rider->id; });
}

std::optional<SessionResult> Session::Classify(const Engine::Handle<Player>& player,
                                               float timeOffset, bool notify,
                                               bool allowUnfinished) {
    Player* object = player.Get();
    if (object == nullptr || !object->rider || IsClassified(player))
        return std::nullopt;
    const RiderAI* ai = object->riderAI.Get();
    if (!allowUnfinished && (ai == nullptr || !ai->finished))
        return std::nullopt;
    // Taken before the row is added, since the list is no longer empty afterwards. It marks the
    // winner's row, and finishTime is set from that one only.
    const bool first = results.empty();
    if (first)
        finishTime = Engine::Time::TimeSinceStart();

    const Rider& rider = *object->rider;
    SessionResult row = IdentityOf<SessionResult>(*object, rider);
    const RiderController* controller = object->riderController.Get();
    // Without a controller the time is the offset alone.
    row.time = (controller != nullptr ? controller->TimeElapsed() : 0.0f) + timeOffset;

    if (const auto* racing = dynamic_cast<const SessionRacing*>(this); racing && racing->race) {
        const Race& race = *racing->race;
        if (race.format == RaceFormat::TeamTimeTrial)
            row.type = ResultType::Team;
        Vendor* store = Vendor::Instance();
        // Only the first finisher can become champion, and the title is saved at once. The
        // challenge is recognised by a case-sensitive search for the text within its name.
        if (first && race.Challenge &&
            race.Challenge->name.find("World Championship") != std::string::npos && store &&
            store->myPlayerData) {
            store->myPlayerData->campaign.Champions.WorldChampion = rider.id;
            store->SavePlayerData(true);
        }
    }
    // Added before the screen is told, so a receiver that reads the results finds the new row.
    results.push_back(row);

    if (notify) {
        if (Engine::Handle<Engine::GameObject> screen =
                Engine::Runtime::Current().Find("Classification"))
            screen->SendMessage("OnClassificationUpdated");
    }
    return row;
}

// Sorts a copy: the stored rows have to stay in finishing order, because the time bonus in
// TimeStandings goes by their position.
std::vector<SessionResult> Session::ResultsSorted() const {
    std::vector<SessionResult> sorted = results;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const SessionResult& a, const SessionResult& b) { return a.time < b.time; });
    return sorted;
}

std::vector<TimeResult> Session::TimeResultsSorted() const {
    const std::vector<SessionResult> sorted = ResultsSorted();
    return std::vector<TimeResult>(sorted.begin(), sorted.end());
}

// 0 means that nobody has finished yet and is not a time to compare against.
float Session::FastestClassifiedTime() const {
    const std::vector<SessionResult> sorted = ResultsSorted();
    return sorted.empty() ? 0.0f : sorted.front().time;
}

// Unlike the other three classifications this one has no competition switch to pass; being in a
// stage of a stage race is enough.
std::vector<TimeResult> Session::GenerateGCResults() const {
    const std::optional<StageContext> stage = CurrentStage(*this);
    if (!stage)
        return {};
    return TimeStandings(*this, stage->previous ? &stage->previous->gcResults : nullptr, AnyRider);
}

std::vector<PointsResult> Session::GenerateSprintResults() const {
    const std::optional<StageContext> stage = CurrentStage(*this);
    if (!stage || !stage->Enabled(SprintCompetition))
        return {};
    // The context keeps the previous result alive while its rows are read through a plain pointer.
    return PointsStandings(*this, stage->previous ? &stage->previous->sprintResults : nullptr,
                           &SessionRacing::GetSprintPointsByRiderID);
}

std::vector<PointsResult> Session::GenerateKOMResults() const {
    const std::optional<StageContext> stage = CurrentStage(*this);
    if (!stage || !stage->Enabled(MountainsCompetition))
        return {};
    return PointsStandings(*this, stage->previous ? &stage->previous->mountainsResults : nullptr,
                           &SessionRacing::GetKOMPointsByRiderID);
}

std::vector<TimeResult> Session::GenerateYouthResults() const {
    const std::optional<StageContext> stage = CurrentStage(*this);
    if (!stage || !stage->Enabled(YouthCompetition))
        return {};
    return TimeStandings(*this, stage->previous ? &stage->previous->youthResults : nullptr,
                         IsYouth);
}

// Does not look for an earlier row of the same rider. A second call for one crossing would add
// another row, and PointsOf would count both, so the caller has to score each line once.
void SessionRacing::ClassifyPoints(const Engine::Handle<Player>& player,
                                   MiniClassificationType type) {
    std::vector<PointsResult>* line = type == MiniClassificationType::Sprint ? &resultsSprint
                                      : type == MiniClassificationType::KOM  ? &resultsKOM
                                                                             : nullptr;
    const Player* object = player.Get();
    if (line == nullptr || object == nullptr || !object->rider)
        return;
    // The number of rows already there is the rider's place counted from 0: the first over the
    // line gets LinePoints(0) and the third LinePoints(2). It has to be read before the new row is
    // added.
    const float points = static_cast<float>(LinePoints(static_cast<int>(line->size())));
    PointsResult row = IdentityOf<PointsResult>(*object, *object->rider);
    row.type = ResultType::Individual;
    row.points = points;
    line->push_back(std::move(row));
    if (RideScreens* screens = RideScreens::Current())
        screens->Classified(type);
}

int SessionRacing::GetSprintPointsByRiderID(const std::string& riderId) const {
    return PointsOf(resultsSprint, riderId);
}

int SessionRacing::GetKOMPointsByRiderID(const std::string& riderId) const {
    return PointsOf(resultsKOM, riderId);
}

}  // namespace Kelm
