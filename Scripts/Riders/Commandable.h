#pragma once

#include <functional>
#include <string>

#include "Scripts/Riders/RiderAICommand.h"
#include "engine/Math/Color.h"

class RiderAI;

// Whether a command table entry is offered for a rider.
using GetCommandableDependentValue = std::function<bool(const RiderAI&)>;

// One entry of the command table the team commands screen lists.
struct Commandable {
    RiderAICommand command;
    std::string name;
    bool raceOnly = false;
    GetCommandableDependentValue shouldShow;  // none: always shown
    std::string hexCode;                      // "#RRGGBB"

    // The colour stored as "#" and upper-case RRGGBB.
    Commandable(RiderAICommand command, std::string name, const Engine::Color& color,
                bool raceOnly = false, GetCommandableDependentValue shouldShow = {});
    // The colour text stored as given.
    Commandable(RiderAICommand command, std::string name, std::string hexCode,
                bool raceOnly = false, GetCommandableDependentValue shouldShow = {});
    Commandable(RiderAICommand command, std::string name, const char* hexCode,
                bool raceOnly = false, GetCommandableDependentValue shouldShow = {})
        : Commandable(command, std::move(name), std::string(hexCode), raceOnly,
                      std::move(shouldShow)) {}

    // The colour of `hexCode`; all channels 0 when it does not parse.
    Engine::Color Color() const;
    bool ShouldShow(const RiderAI& ai) const { return !shouldShow || shouldShow(ai); }
};
