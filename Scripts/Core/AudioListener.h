#pragma once

#include "engine/Engine.h"

// The listener that follows the active camera; a marker until the audio model exists.
class AudioListener : public Engine::Component {
    TAVRIN_COMPONENT(AudioListener, Engine::Component)
};
