/*
 * Converts a classification's jersey colour between the engine's colour type and the stored hex
 * text, which holds RGB only, so alpha is lost on the way.
 */
#include "Scripts/Content/Competition.h"

#include <utility>

namespace Kelm {

Competition::Competition(std::string name, const Engine::Color& colour, bool enabled)
    : name(std::move(name)), enabled(enabled) {
    SetColor(colour);
}

void Competition::SetColor(const Engine::Color& colour) {
    hexCode = Engine::ToHtmlStringRGB(colour);
}

Engine::Color Competition::Color() const {
    Engine::Color colour(0.0f, 0.0f, 0.0f, 0.0f);
    Engine::TryParseHtmlString("#" + hexCode, colour);
    return colour;
}

}  // namespace Kelm
