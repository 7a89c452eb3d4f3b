#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Online/GameMessages.h"

namespace GameServer {

// The classification of one event as the game server runs it: riders finish at the end of
// the course in the order they reach it, score points at its sprint and mountain lines (20,
// 19, 17 ... 1 for the first fifteen over a line, as the game scores them) and, once the
// event is over, stand in the general, sprint, mountains and youth classifications.
class EventClassification {
public:
    enum class LineType { Sprint, Mountains };
    struct Line {
        float distance = 0;  // world units from the start
        LineType type = LineType::Sprint;
    };
    // Who a row names.
    struct Entrant {
        int playerId = 0;
        std::string firstName, lastName, country;
        bool youth = false;  // 26 or younger
    };

    EventClassification(float finishDistance, std::vector<Line> lines);

    float FinishDistance() const { return finishDistance; }
    // The rider has ridden to `distance` after `seconds`: scores the lines passed since the
    // last call; at the finish, the finishing row (classification 0) of the rider's place.
    std::optional<GameMessages::SessionResult> Ride(const Entrant& rider, float distance,
                                                    double seconds);
    // 1-based finishing place; 0 while the rider has not finished.
    int PlaceOf(int playerId) const;
    int Finishers() const { return static_cast<int>(finishers.size()); }
    // The general, sprint, mountains and youth rows of every finisher, in ranking order; a
    // points classification only when the course has a line of its kind.
    std::vector<GameMessages::SessionResult> Standings() const;

private:
    struct Finisher {
        Entrant rider;
        int seconds = 0;
    };
    struct Progress {
        std::size_t nextLine = 0;
        int sprintPoints = 0;
        int mountainPoints = 0;
    };

    const float finishDistance;
    const std::vector<Line> lines;
    std::vector<int> overLine;  // riders over each line so far
    std::map<int, Progress> progress;
    std::vector<Finisher> finishers;
};

}  // namespace GameServer
