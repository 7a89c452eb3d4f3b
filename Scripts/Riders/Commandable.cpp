/*
 * Builds command table entries and turns their stored colour text back into a colour.
 */
#include "Scripts/Riders/Commandable.h"

#include <utility>

// The "#" is put in front here, so pure red is stored as "#FF0000"; alpha is not kept.
Commandable::Commandable(RiderAICommand command, std::string name, const Engine::Color& color,
                         bool raceOnly, GetCommandableDependentValue shouldShow)
    : command(command),
      name(std::move(name)),
      raceOnly(raceOnly),
      shouldShow(std::move(shouldShow)),
      hexCode("#" + Engine::ToHtmlStringRGB(color)) {}

Commandable::Commandable(RiderAICommand command, std::string name, std::string hexCode,
                         bool raceOnly, GetCommandableDependentValue shouldShow)
    : command(command),
      name(std::move(name)),
      raceOnly(raceOnly),
      shouldShow(std::move(shouldShow)),
      hexCode(std::move(hexCode)) {}

Engine::Color Commandable::Color() const {
    Engine::Color color(0, 0, 0, 0);
    // Returns a fresh zero colour on failure, whatever the parser left in `color`.
    if (!Engine::TryParseHtmlString(hexCode, color))
        return Engine::Color(0, 0, 0, 0);
    return color;
}
