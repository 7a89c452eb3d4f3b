#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One seeded race of the fixed-race table and the state hash it must end in.
struct FixedRace {
    std::string name;
    std::vector<std::string> args;  // the race simulator's command line, without the program
    std::string hash;               // sixteen lower-case hex digits
    int line = 0;                   // where the table has it
};

// The table of fixed races (tests/fixtures/fixed-races.txt), which scripts/fixed-races.sh
// reads by the same rules. A line is `NAME ARG... HASH` split on blanks; blank lines and lines
// starting with `#` are skipped; a line with a control character (a tab aside) is refused.
// A name is letters, digits, `-` and `_`, starting with a letter or digit, once per table; an
// argument is letters, digits, `.`, `-` and `_`, and together they are a command line the
// race simulator accepts on its deterministic path (no --threaded).
class FixedRaceTable {
public:
    // Cap on the table's size: it is a handful of lines.
    static constexpr std::uintmax_t MaxBytes = 64 * 1024;

    // The races of `text`; none, with "SOURCE:LINE: reason" in `error`, at the first bad line
    // or when there is no race at all.
    static std::optional<std::vector<FixedRace>> Parse(std::string_view text,
                                                       std::string_view source, std::string& error);
    // The races of the table file at `path`; none, with the reason in `error`, when it cannot
    // be read, is larger than MaxBytes or does not parse.
    static std::optional<std::vector<FixedRace>> Read(const std::filesystem::path& path,
                                                      std::string& error);
};
