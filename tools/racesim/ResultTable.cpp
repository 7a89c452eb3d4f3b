/*
 * Lays out race results as fixed-width text. Rows are printed in the order given, and the first
 * row's time is the base for the gaps, so the caller must pass them best first.
 */
#include "ResultTable.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

std::string FormatRaceTime(float seconds) {
    // Rounding to hundredths before splitting carries properly: 59.999 becomes 6000 hundredths and
    // prints 0:01:00.00, not 60 seconds. 3725.5 gives 372550, printed as 1:02:05.50. Negative
    // times print as zero.
    const long hundredths = std::lround(std::max(0.0f, seconds) * 100.0f);
    const long hours = hundredths / 360000;
    const long minutes = hundredths / 6000 % 60;
    const double rest = static_cast<double>(hundredths % 6000) / 100.0;
    return fmt::format("{}:{:02}:{:05.2f}", hours, minutes, rest);
}

std::string FormatResultTable(const std::vector<Kelm::SessionResult>& rows) {
    std::string table = fmt::format("{:>4}  {:<28} {:<24} {:>11} {:>12} {:>6}\n", "pos", "rider",
                                    "team", "time", "gap", "points");
    const float winner = rows.empty() ? 0.0f : rows.front().time;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Kelm::SessionResult& row = rows[i];
        const std::string gap = i == 0 ? "" : "+" + FormatRaceTime(row.time - winner);
        table += fmt::format("{:>4}  {:<28} {:<24} {:>11} {:>12} {:>6}\n", i + 1,
                             row.firstName + " " + row.lastName, row.teamName,
                             FormatRaceTime(row.time), gap, row.seasonPoints);
    }
    return table;
}
