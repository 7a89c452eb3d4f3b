#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one headless race of the race simulator rides.
struct RaceSimOptions {
    enum class Format { Road, TimeTrial };

    static constexpr int MinRiders = 1;
    static constexpr int MaxRiders = 500;
    // The in-race fast-forward's range: the ride at N times real time.
    static constexpr int MaxTimeScale = 20;
    static constexpr const char* DefaultRace = "RidersParadise-Classic";

    std::uint64_t seed = 1;
    int riders = 150;
    Format format = Format::Road;
    std::string race = DefaultRace;  // a race record's id; the map is the race's
    std::string route;               // "" rides the race's own route
    std::string routeFile;           // a route saved in the route editor; "" for none
    bool threaded = false;
    bool window = false;  // draws every frame in the game's window, as the game does
    int timeScale = 1;    // the ride from the roll-out, N frames of the fixed time a drawn frame

    // The options of a command line (without the program name); none, with the reason in
    // `error`, for an unknown option, a missing value, a value that is not a whole number in
    // range, or an unknown format.
    static std::optional<RaceSimOptions> Parse(const std::vector<std::string_view>& args,
                                               std::string& error);
    static const char* Usage();
};
