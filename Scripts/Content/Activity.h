#pragma once

#include <string>
#include <vector>

#include "Scripts/Content/ActivityWaypoint.h"
#include "Scripts/Content/DataItem.h"
#include "Scripts/Content/FiniteField.h"
#include "engine/Services/DateTime.h"

namespace Kelm {

// The record of one ride the player rode, with one sample per recording interval. Its
// summary figures are written beside the fields and ignored when read.
class Activity : public DataItem {
public:
    std::string id;  // the file name; not stored
    std::string name;
    std::string sceneId;
    std::string mapName;
    Engine::DateTime date;  // start of the ride
    float duration = 0;     // seconds
    float distance = 0;     // world units
    float elevation = 0;    // climbing as the rider simulation counted it, world units
    bool online = false;
    std::vector<ActivityWaypoint> ActivityWaypoints;  // oldest first

    static void Describe(Engine::JsonFields<Activity>& f) {
        f.Base<DataItem>();
        f.Add("name", &Activity::name);
        f.Add("sceneId", &Activity::sceneId);
        f.Add("mapName", &Activity::mapName);
        f.Add("date", &Activity::date);
        AddFinite(f, "duration", &Activity::duration);
        AddFinite(f, "distance", &Activity::distance);
        AddFinite(f, "elevation", &Activity::elevation);
        f.Add("online", &Activity::online);
        f.Add("ActivityWaypoints", &Activity::ActivityWaypoints);
        AddWrittenFigure(f, "AvgHeartRate", [](const Activity& a) { return a.AvgHeartRate(); });
        AddWrittenFigure(f, "AvgCadence", [](const Activity& a) { return a.AvgCadence(); });
        AddWrittenFigure(f, "NrmPower", [](const Activity& a) { return a.NrmPower(); });
        AddWrittenFigure(f, "AvgPower", [](const Activity& a) { return a.AvgPower(); });
        AddWrittenFigure(f, "ElevationM", [](const Activity& a) { return a.ElevationM(); });
        AddWrittenFigure(f, "AvgSpeed", [](const Activity& a) { return a.AvgSpeed(); });
        AddWrittenFigure(f, "AvgSpeedKmph", [](const Activity& a) { return a.AvgSpeedKmph(); });
        AddWrittenFigure(f, "MaxHeartRate", [](const Activity& a) { return a.MaxHeartRate(); });
        AddWrittenFigure(f, "MaxPower", [](const Activity& a) { return a.MaxPower(); });
    }

    // floor(mean of the samples); 0 when the sum is not above 0.
    float AvgHeartRate() const;
    float AvgCadence() const;
    float AvgPower() const;
    // The highest sample, at least 0.
    float MaxHeartRate() const;
    float MaxPower() const;
    float NrmPower() const;
    // Climbing over the samples: the sum of the rises, in world units.
    float ElevationM() const;
    // World units per second; 0 for a ride without duration.
    float AvgSpeed() const;
    float AvgSpeedKmph() const { return AvgSpeed() * 3.6f; }
    // The best mean power over any window of that many seconds; 0 when none fits.
    float GetPowerWithin(float window) const;

private:
    float Average(float ActivityWaypoint::*value) const;
    float Maximum(float ActivityWaypoint::*value) const;
};

}  // namespace Kelm
