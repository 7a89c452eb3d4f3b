#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Content/KredoTransaction.h"
#include "Scripts/UI/ScreenContract.h"
#include "engine/Engine.h"

namespace Kelm {
class Team;
}
class GameUI;
class Vendor;

// The career team's finance report in the "Finances" tab of the my-team page: income, spending
// and net over three windows ending now, and the annual budget. Its object is also the
// container of the finance sub-tabs. Rebuilt on every showing of "Finances"; it only reads.
class UIFinancesMenu : public Engine::Component {
    TAVRIN_COMPONENT(UIFinancesMenu, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<UIFinancesMenu>& t);
    static std::vector<ScreenPath> RequiredPaths(const UIFinancesMenu& screen);

    // Seconds before now that each report section covers. The middle one is about 130 days,
    // the window of the campaign dashboard's earnings; the last one that of the annual prize
    // money.
    static constexpr double WeeklyWindow = 604800;
    static constexpr double MonthlyWindow = 11230000;
    static constexpr double AnnualWindow = 31540000;
    struct Section {
        const char* name;  // the object under "Report"
        double window;
    };
    static constexpr Section Sections[] = {
        {"Weekly", WeeklyWindow}, {"Monthly", MonthlyWindow}, {"Annually", AnnualWindow}};
    static constexpr const char* AnnualNames[] = {"Sponsors",   "PrizeMoney",    "TotalIncome",
                                                  "RiderCosts", "StaffCosts",    "MaintenanceCosts",
                                                  "OtherCosts", "TotalOutgoing", "TotalProfit"};
    static constexpr const char* ProfitLabelPath = "Annuals/TotalProfit/Label";

    Engine::Handle<Vendor> vendor;
    Engine::Handle<GameUI> ui;
    Engine::Handle<GameUI> startUI;
    Engine::Handle<GameUI> financesGameUI;
    std::shared_ptr<Kelm::Team> team;
    // Every window ends here, on the clock the transactions are stamped with.
    double timestamp = 0;

    void OnShowMenuFinances();

    // Now as the bookings stamp it: the local wall-clock reading counted as Unix seconds. A
    // window measured from UTC now would drop or add the zone's offset of bookings.
    static double TransactionClockNow();

    struct Sums {
        int income = 0, spend = 0, net = 0;
    };
    // Income leaves out the start-up capital; spend is the magnitude of every payment out.
    static Sums WindowSums(const std::vector<Kelm::KredoTransaction>& transactions, double since);
    // The values of the annual budget, in the order of AnnualNames.
    static std::vector<int> AnnualValues(const Kelm::Team& team, double timestamp);

    void BuildOverview();
    void BuildAnnuals();

private:
    void LookUp();
};
