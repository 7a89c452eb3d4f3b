#pragma once

#include "engine/Core/Component.h"
#include "engine/Core/ComponentType.h"

namespace Engine {

// The listener that follows the active camera; a marker until the audio model exists.
class AudioListener : public Component {
    TAVRIN_COMPONENT(AudioListener, Component)
};

}  // namespace Engine
