#pragma once

#include <string>

#include "engine/Engine.h"

namespace Engine {
class Text;
}
namespace Kelm {
class Session;
}

// The LED boards of a time-trial start gantry, front and back alike: the countdown to the
// next start on the left and right, the rider or team on the ramp on top, and the session's
// name below it. With nobody on the ramp the boards are blank but for the session's name.
class StartLineTT : public Engine::Component {
    TAVRIN_COMPONENT(StartLineTT, Engine::Component)
public:
    // Seconds after a start during which the board shows "GO".
    static constexpr double GoSeconds = 5;

    // The countdown board's text for `secondsLeft` to the next start, `sinceStart` after the
    // last one.
    static std::string Countdown(double secondsLeft, double sinceStart);
    // Writes every board from the session as it is now.
    void Refresh(const Kelm::Session& session);

    struct Side {
        Engine::Handle<Engine::Text> left, right, top, topSub;
    };
    Side front, back;

protected:
    void Start() override;
    void Update() override;
};
