/*
 * Turns the command line into the settings of one simulated race. Parse starts from the defaults
 * and walks the arguments once from left to right: a flag stands alone, while the other options
 * take the argument after them as their value. Numbers go through ParseWhole, which checks both
 * the text and the range. The first problem ends the walk with a message in `error` and no
 * options, so a caller gets a complete set or nothing. Usage is fixed text and takes no part in
 * the parsing.
 */
#include "RaceSimOptions.h"

#include <charconv>
#include <limits>

namespace {

// The whole text as a decimal number within [min, max]; none otherwise.
template <typename T>
std::optional<T> ParseWhole(std::string_view text, T min, T max) {
    // from_chars skips no leading spaces and takes no plus sign, and a minus sign counts only for
    // signed types, so "-1" fails as a seed before the range is looked at.
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, value);
    // Comparing `stop` with the end refuses trailing text: "12x" parses as 12 but stops at the x.
    // A number too large for T comes back as an error status, not wrapped round.
    if (text.empty() || status != std::errc{} || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<RaceSimOptions> RaceSimOptions::Parse(const std::vector<std::string_view>& args,
                                                    std::string& error) {
    RaceSimOptions options;
    // A repeated option overwrites the earlier one, so "--riders 10 --riders 20" gives 20.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--threaded" || name == "--window") {
            (name == "--threaded" ? options.threaded : options.window) = true;
            continue;
        }
        // The name is checked before its value is looked for, so an unknown option at the end is
        // reported as unknown and not as missing a value. A new option with a value must be listed
        // here and also get its own branch below; without one it would land in the last else and
        // be stored as the route.
        if (name != "--seed" && name != "--riders" && name != "--format" && name != "--route" &&
            name != "--race" && name != "--time-scale" && name != "--route-file") {
            error = "unknown option " + std::string(name);
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "missing value for " + std::string(name);
            return std::nullopt;
        }
        // Moving `i` here makes the loop go on after the value. The value is taken as it stands,
        // even if it looks like an option: "--route --window" asks for a route named "--window".
        const std::string_view value = args[++i];
        if (name == "--seed") {
            const auto seed =
                ParseWhole<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max());
            if (!seed) {
                error = "--seed takes a whole number, not " + std::string(value);
                return std::nullopt;
            }
            options.seed = *seed;
        } else if (name == "--riders") {
            const auto riders = ParseWhole<int>(value, MinRiders, MaxRiders);
            if (!riders) {
                error = "--riders takes a whole number from " + std::to_string(MinRiders) + " to " +
                        std::to_string(MaxRiders) + ", not " + std::string(value);
                return std::nullopt;
            }
            options.riders = *riders;
        } else if (name == "--time-scale") {
            const auto scale = ParseWhole<int>(value, 1, MaxTimeScale);
            if (!scale) {
                error = "--time-scale takes a whole number from 1 to " +
                        std::to_string(MaxTimeScale) + ", not " + std::string(value);
                return std::nullopt;
            }
            options.timeScale = *scale;
        } else if (name == "--format") {
            if (value == "road") {
                options.format = Format::Road;
            } else if (value == "tt") {
                options.format = Format::TimeTrial;
            } else {
                error = "--format is road or tt, not " + std::string(value);
                return std::nullopt;
            }
        } else if (name == "--route-file") {
            // An empty `routeFile` stands for no route file, so an empty value would be dropped
            // silently if it were let through.
            if (value.empty()) {
                error = "--route-file takes a file";
                return std::nullopt;
            }
            options.routeFile = value;
        } else {
            // Only --race and --route get this far, as the list of names above turned away the
            // rest.
            if (value.empty()) {
                error = std::string(name) +
                        (name == "--race" ? " takes a race id" : " takes a route name");
                return std::nullopt;
            }
            (name == "--race" ? options.race : options.route) = value;
        }
    }
    // Checked after the loop so that the order of the two options makes no difference.
    if (!options.route.empty() && !options.routeFile.empty()) {
        error = "--route and --route-file each choose the route: give one of them";
        return std::nullopt;
    }
    return options;
}

// The limits and defaults in this text are typed by hand; change them together with the constants
// and initial values in RaceSimOptions. --help is answered in main before Parse runs, and Parse
// itself would call it unknown.
const char* RaceSimOptions::Usage() {
    return "usage: racesim [--seed S] [--riders N] [--format road|tt] [--race ID] [--route NAME] "
           "[--route-file FILE] [--threaded] [--time-scale N] [--window]\n"
           "  --seed S         seed of every random source (whole number, default 1)\n"
           "  --riders N       riders in the race, 1 to 500 (default 150)\n"
           "  --format F       road: a one-day road race; tt: a time trial (default road)\n"
           "  --race ID        a one-day race's record id; its map is the race's own\n"
           "                   (default RidersParadise-Classic)\n"
           "  --route NAME     a route of the race's map (default the race's own)\n"
           "  --route-file F   a route saved in the route editor (its record file); its\n"
           "                   map must be the race's\n"
           "  --threaded       the session worker on its own thread instead of the\n"
           "                   deterministic path\n"
           "  --time-scale N   rides from the roll-out at N times real time, 1 to 20: N\n"
           "                   frames of the fixed frame time each drawn frame (default 1)\n"
           "  --window         draws every frame in a window, vsync and sound off; exits 4\n"
           "                   when no OpenGL can be had\n"
           "  --help           print this and exit\n"
           "environment:\n"
           "  TAVRIN_CONTENT_DIR   the built-in content folder (default the repository's\n"
           "                       content/); the game's data goes to a temporary folder\n"
           "  TAVRIN_LOG_QUIET=1   no log output\n"
           "  SDL_VIDEODRIVER      offscreen draws --window without a display\n";
}
