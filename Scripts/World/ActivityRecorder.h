#pragma once

#include <memory>

#include "engine/Engine.h"

class Player;
namespace Kelm {
class Session;
}

// Records the own rider's ride: once per recording interval of engine time, a sample of
// where it is, how it rides and what the sensors read is appended to the session, until the
// rider finishes. Other riders' recorders take no samples.
class ActivityRecorder : public Engine::Component {
    TAVRIN_COMPONENT(ActivityRecorder, Engine::Component)
public:
    std::shared_ptr<Kelm::Session> session;
    Engine::Handle<Player> player;
    float recordingRate = 1;     // engine seconds between samples
    double lastRecording = 0;    // engine time of the last sample
    double firstRecording = -1;  // real time of the first sample; -1 before it

protected:
    void Start() override;
    void Update() override;

private:
    void TakeSample();
};
