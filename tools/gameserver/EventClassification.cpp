/*
 * Turns riders' distances into line points, finishing places and final tables. Ride is called
 * repeatedly with the distance so far; Progress remembers the next line to score, and the order of
 * finishers is itself the ranking that PlaceOf and Standings read. Points are kept as they are
 * won, but Standings lists only riders who have finished.
 */
#include "tools/gameserver/EventClassification.h"

#include <algorithm>
#include <cmath>

#include "Scripts/Content/LinePoints.h"

namespace GameServer {

namespace M = GameMessages;

namespace {

M::SessionResult Row(int classification, const EventClassification::Entrant& rider, int value) {
    return M::SessionResult{classification, rider.playerId, rider.firstName,
                            rider.lastName, rider.country,  value};
}

// Ride looks only at the next line, so the lines must lie in order of distance.
std::vector<EventClassification::Line> ByDistance(std::vector<EventClassification::Line> lines) {
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return lines;
}

}  // namespace

// overLine is sized from the member lines, which therefore has to be declared before it. A finish
// below 1 is raised to 1.
EventClassification::EventClassification(float finish, std::vector<Line> courseLines)
    : finishDistance(std::max(finish, 1.0f)),
      lines(ByDistance(std::move(courseLines))),
      overLine(lines.size(), 0) {}

std::optional<M::SessionResult> EventClassification::Ride(const Entrant& rider, float distance,
                                                          double seconds) {
    if (PlaceOf(rider.playerId) > 0)
        return std::nullopt;
    Progress& mine = progress[rider.playerId];
    // One call can pass several lines: with lines at 100, 200 and 300, a first call at 250 scores
    // two and leaves nextLine at 2. overLine counts from 0, so the first rider over is rank 0. A
    // line on the finish still scores, as the finish is tested afterwards.
    while (mine.nextLine < lines.size() && distance >= lines[mine.nextLine].distance) {
        const int points = Kelm::LinePoints(overLine[mine.nextLine]++);
        (lines[mine.nextLine].type == LineType::Sprint ? mine.sprintPoints : mine.mountainPoints) +=
            points;
        ++mine.nextLine;
    }
    if (distance < finishDistance)
        return std::nullopt;
    // Cut down to whole seconds: 75.9 gives 75, and a negative time gives 0.
    const int wholeSeconds = static_cast<int>(std::floor(std::max(0.0, seconds)));
    finishers.push_back({rider, wholeSeconds});
    return Row(0, rider, wholeSeconds);
}

int EventClassification::PlaceOf(int playerId) const {
    for (std::size_t i = 0; i < finishers.size(); ++i) {
        if (finishers[i].rider.playerId == playerId)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

std::vector<M::SessionResult> EventClassification::Standings() const {
    std::vector<M::SessionResult> rows;
    // The general classification is the finishing order; the youth one the young riders in it.
    for (const Finisher& finisher : finishers)
        rows.push_back(Row(1, finisher.rider, finisher.seconds));
    auto byPoints = [&](int classification, LineType type, int Progress::*points) {
        // A course without such a line has no such classification.
        if (std::none_of(lines.begin(), lines.end(),
                         [type](const Line& line) { return line.type == type; }))
            return;
        std::vector<M::SessionResult> ranked;
        for (const Finisher& finisher : finishers) {
            const auto found = progress.find(finisher.rider.playerId);
            ranked.push_back(Row(classification, finisher.rider,
                                 found == progress.end() ? 0 : found->second.*points));
        }
        // Equal points keep the finishing order.
        std::stable_sort(
            ranked.begin(), ranked.end(),
            [](const M::SessionResult& a, const M::SessionResult& b) { return a.value > b.value; });
        rows.insert(rows.end(), ranked.begin(), ranked.end());
    };
    byPoints(2, LineType::Sprint, &Progress::sprintPoints);
    byPoints(3, LineType::Mountains, &Progress::mountainPoints);
    // finishers is already in order of arrival, so the youth rows need no sort.
    for (const Finisher& finisher : finishers) {
        if (finisher.rider.youth)
            rows.push_back(Row(4, finisher.rider, finisher.seconds));
    }
    return rows;
}

}  // namespace GameServer
