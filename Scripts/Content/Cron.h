#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Core/RandomSource.h"
#include "engine/Engine.h"
#include "engine/Services/DateTime.h"

class Vendor;

namespace Kelm {

class Campaign;
class Curves;
class DataItem;
class Rider;
class Team;

// The career clock. Each step compares stored time stamps with the current time and settles
// what is due in one go, so time that passed while the game was closed is caught up at the
// next run. It keeps no state of its own but the play time of its last run.
//
// Every record a step changes is changed on a copy, written, and only then put in place: a
// record that will not save stays as it was, and the step's stamps on it stay due, so the
// next run tries it again.
class Cron : public Engine::Component {
    TAVRIN_COMPONENT(Cron, Engine::Component)
public:
    static constexpr double Day = 86400;
    static constexpr double Hour = 3600;
    static constexpr float RoutineInterval = 10;  // seconds of play time between runs

    static Cron* Instance() { return instance.Get(); }

    // Play time of the last complete run; 0 before the first.
    float lastRoutine = 0;

    // The sources of time and chance. Unset, they read the system's UTC and local clocks, the
    // engine's scaled play time and the game's random source.
    std::function<double()> utcNow;              // whole Unix seconds, UTC
    std::function<Engine::DateTime()> localNow;  // local wall-clock time
    std::function<double()> playTime;            // scaled seconds since the start
    std::shared_ptr<Engine::RandomSource> random;
    // Called with each record before the clock writes it; throwing refuses the write.
    std::function<void(const DataItem&)> beforeSave;

    double Now() const;
    Campaign* campaign() const;

    void UpdateRoutine();
    void UpdateFitness();
    void UpdateFatigue();
    void UpdateRaceEntry();
    void UpdateSigningRiders();
    void UpdateTeamlessRiders();
    void UpdateSigningStaff();
    void UpdateSalary();
    void UpdateBankruptcy();
    void UpdateAnnualRaces();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static inline Engine::Handle<Cron> instance;
    Engine::Handle<Vendor> vendor;
    Engine::Handle<Curves> curves;

    Vendor* Store() const;
    Kelm::Curves* TuningCurves() const;
    Engine::RandomSource& Random() const;
    Engine::DateTime LocalNow() const;
    std::shared_ptr<Team> CareerTeam() const;
    void SetDashboardFlag() const;
    void Check(const DataItem& record) const;

    // Applies the change to a copy of the live record, writes the copy and then puts its
    // values into the live record. False (logged, nothing changed) when the write fails.
    template <typename T>
    bool Commit(const std::shared_ptr<T>& live, const std::function<void(T&)>& change);
    template <typename T>
    void Write(const std::shared_ptr<T>& record);
};

}  // namespace Kelm
